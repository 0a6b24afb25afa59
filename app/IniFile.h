#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// An INI file in the syntax Qt's QSettings writes (earlier versions kept the store with it),
// with every value read and written as plain text: no lists on commas and no typed values
// ("@ByteArray(...)", "@Variant(...)" are the text they show). Texts are escaped exactly as
// QSettings escapes a string, so either can read what the other wrote. Keys and sections this
// program does not know are kept when the file is written again, and whatever the reader
// accepts is written so that it reads back the same.
class IniFile
{
public:
    static IniFile parse(QByteArrayView data);
    QByteArray toBytes() const;

    // The text stored under section and key (the last one when a key is repeated).
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The same, read as a writer of plain text meant it: an unquoted value goes on past a ';' to
    // the end of its line instead of ending there (for values whose own syntax uses ';').
    std::optional<QString> plainValue(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &text);
    // Every section and key in the file, once each, with the text value() gives for it.
    QMap<std::pair<QString, QString>, QString> values() const;

    // One value as it stands right of the '=', and the text it holds; and back.
    static QString decodeValue(QByteArrayView raw);
    static QByteArray encodeValue(const QString &text);

private:
    struct Entry
    {
        QString key;
        QByteArray rawKey, rawValue;
        QByteArray comment; // null when no ';' ended the line
    };
    struct Section
    {
        QString name; // empty for keys before any section header
        QByteArray rawName;
        QList<Entry> entries;
    };
    QList<Section> sections_;

    // The entry value() reads: the last one of key in section.
    const Entry *lastEntry(const QString &section, const QString &key) const;
    static bool readsBack(const Section &section);
    static bool readsBack(const QByteArray &rawKey, const QByteArray &rawValue);
};
