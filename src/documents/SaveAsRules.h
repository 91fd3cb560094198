#pragma once

#include <QString>

// Rules of the save-as command that need no window.

// The directory a save dialog starts in when its two choices of file type
// live in two directories: the longest leading part both paths share, cut
// back to a whole directory (so "/d/abc" and "/d/abd" give "/d", never the
// missing "/d/ab"), without a final separator; "" when nothing is shared.
QString CommonDirectory(const QString& first, const QString& second);

// The name with the extension appended when the name has none or only a
// final "." (after its last directory separator); any other name unchanged.
QString WithDefaultExtension(const QString& fileName, const QString& extension);
