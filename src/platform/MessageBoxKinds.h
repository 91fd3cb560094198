#pragma once

// The kinds of a message box and its answers: the words in which logic that
// runs without a window (the scanner connection) asks the user a question.
namespace msgbox {

enum class Icon { None, Information, Question, Warning, Error };
enum class Buttons { Ok, YesNo };
enum class Result { Ok, Yes, No };

} // namespace msgbox
