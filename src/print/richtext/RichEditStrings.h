#pragma once

#include "print/richtext/Wstrlist.h"

#include <QString>

class QIODevice;
class TCustomRichEditQorv;
class TStringList;

// The rich edit's text as lines, one a paragraph, and the loading and
// saving of its text. The narrow lines see the text through the control's
// code page, as an 8-bit caller would; the wide lines see it as it is.
//
// Loading reads RTF or text as the control's InputFormat says; RTF that
// cannot be read is taken again as text from the same position, so that
// nothing is lost. Failures raise EOutOfResources with "Failed to Load
// Stream", "Failed to Save Stream" or "RichEdit line insertion error"; file
// errors raise EFileError.
class TRichEditStringsQorv {
public:
    explicit TRichEditStringsQorv(TCustomRichEditQorv& control);

    QString Get(int index) const;
    int GetCount() const;
    int Count() const { return GetCount(); }
    QString operator[](int index) const { return Get(index); }
    void Put(int index, const QString& text);
    int Add(const QString& text);
    void Insert(int index, const QString& text);
    void Delete(int index);
    void Clear();
    QString Text() const;
    void SetTextStr(const QString& text);
    void AddStrings(const TStringList& strings);
    void BeginUpdate();
    void EndUpdate();

    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream);

private:
    void SetUpdateState(bool updating);
    TCustomRichEditQorv& m_control;
    int m_updateCount = 0;
};

class TWideRichEditStringsQorv : public TWideStrings {
public:
    explicit TWideRichEditStringsQorv(TCustomRichEditQorv& control);

    QString Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const QString& text) override;
    void SetTextStr(const QString& text) override;
    void SetUpdateState(bool updating) override;
    void SetLanguage(Langs::TLanguage language) override;
    Langs::TLanguage GetLanguage() const override;
    void AddStrings(const TWideStrings& strings) override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const QString& text) override;
    void LoadFromFile(const QString& fileName) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToFile(const QString& fileName) override;
    void SaveToStream(QIODevice& stream) override;

private:
    TCustomRichEditQorv& m_control;
};
