#pragma once
// TStrings, the abstract list of texts with an object beside each, and
// TStringList, its stand-alone implementation.
//
// Text joins the lines with CR LF after each line and splits on CR LF, LF
// or CR. CommaText and DelimitedText join with a delimiter, quoting entries
// that need it; reading splits at the delimiter (and at blanks unless
// StrictDelimiter is set) and unquotes. Entries of the form name=value are
// reached through Names, Values and ValueFromIndex. Lookups ignore case
// unless CaseSensitive is set.

#include "platform/rtl/method.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/text_encoding.h"

#include <QStringList>
#include <vector>

namespace kv {

class TStream;

class TStrings : public TPersistent {
    KV_OBJECT(TStrings, TPersistent)
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    // Replaces the text at index, keeping its object.
    virtual void Put(int index, const QString& s);
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void PutObject(int index, TObject* object) {}

    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString& s) { Put(index, s); }
    QString operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    // The index the text went to.
    virtual int Add(const QString& s);
    virtual int AddObject(const QString& s, TObject* object);
    int AddPair(const QString& name, const QString& value);
    virtual void Insert(int index, const QString& s) = 0;
    virtual void InsertObject(int index, const QString& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    void AddStrings(TStrings* strings);
    void AddStrings(const QStringList& strings);

    // -1 when absent.
    virtual int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(TObject* object) const;
    // Same texts in the same order (case-sensitive).
    bool Equals(const TStrings* other) const;

    // Copies the texts, objects and text-form settings of another TStrings.
    void Assign(TPersistent* source) override;

    // Change notifications are held back until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    QString Text() const { return GetTextStr(); }
    void SetText(const QString& text) { SetTextStr(text); }
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }

    // The part before the first separator; '' when there is none.
    QString Names(int index) const;
    // The value of the first entry with that name; '' when absent.
    QString Values(const QString& name) const;
    // Sets or adds the entry; an empty value deletes it.
    void SetValues(const QString& name, const QString& value);
    // The part after the first separator; '' when there is none.
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);

    // Files and streams: the encoding is found from the byte-order mark
    // (UTF-8 without one) and used again when saving.
    void LoadFromFile(const QString& fileName);
    void LoadFromFile(const QString& fileName, TTextEncoding encoding);
    void LoadFromStream(TStream* stream);
    void LoadFromStream(TStream* stream, TTextEncoding encoding);
    void SaveToFile(const QString& fileName) const { SaveToFile(fileName, FEncoding); }
    void SaveToFile(const QString& fileName, TTextEncoding encoding) const;
    void SaveToStream(TStream* stream) const { SaveToStream(stream, FEncoding); }
    void SaveToStream(TStream* stream, TTextEncoding encoding) const;
    TTextEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TTextEncoding value) { FEncoding = value; }

    QStringList ToStringList() const;

protected:
    virtual QString GetTextStr() const;
    virtual void SetTextStr(const QString& text);
    // Called by the outermost BeginUpdate (true) and EndUpdate (false).
    virtual void SetUpdateState(bool updating) {}
    // Case-insensitive by default.
    virtual int CompareStrings(const QString& a, const QString& b) const;
    // Raises EStringListError; a "%1" in the template takes the index.
    [[noreturn]] void Error(const char* messageTemplate, int index) const;

private:
    void LoadText(const QByteArray& bytes, const TTextEncoding* encoding);
    void ParseDelimited(const QString& text);

    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    QChar FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
    int FUpdateCount = 0;
    TTextEncoding FEncoding = teDefault;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Compares the entries at two indexes: negative, zero or positive.
using TStringListSortCompare = int (*)(TStringList* list, int index1, int index2);

class TStringList : public TStrings {
    KV_OBJECT(TStringList, TStrings)
public:
    TStringList() = default;
    // With ownsObjects the list frees the objects of deleted entries.
    explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FList.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;

    int Add(const QString& s) override;
    // On a sorted list: dupIgnore returns the existing entry's index,
    // dupError raises EStringListError.
    int AddObject(const QString& s, TObject* object) override;
    void Insert(int index, const QString& s) override;
    void InsertObject(int index, const QString& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const QString& s) const override;

    // Binary search of a sorted list: true when found; index is the first
    // match or the place the text would be inserted.
    virtual bool Find(const QString& s, int& index) const;
    // Stable sorts.
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& value) { FOnChange = value; }
    const TNotifyEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(const TNotifyEvent& value) { FOnChanging = value; }

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString& a, const QString& b) const override;

private:
    struct Item {
        QString FString;
        // A script may free the object the entry names: the entry then names none.
        TObjectRef<TObject> FObject;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const QString& s, TObject* object);

    std::vector<Item> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = dupIgnore;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
};

} // namespace kv
