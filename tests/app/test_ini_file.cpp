// The settings file's reader and writer: whatever the reader accepts is written back so that it
// reads the same, keys and sections of other programs included.
#include "IniFile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Values = QMap<std::pair<QString, QString>, QString>;

namespace {

// Not QString::fromUtf8 or fromUtf16: they drop a U+FEFF at the start.
QString text(const char16_t *utf16)
{
    return QStringView(utf16).toString();
}

} // namespace

class IniFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Each file as read, then written and read again: the same sections, keys and texts, and
    // writing it once more changes nothing.
    void rewritingReadsTheSame_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Values>("read");
        QTest::newRow("quote open at the end of the file")
            << QByteArray("a=\"x") << Values{{{"", "a"}, "x"}};
        QTest::newRow("quote in a header takes the next line")
            << QByteArray("[a\"b]\nc\"=d\n[X]\nk=v\n") << Values{{{"X", "k"}, "v"}};
        QTest::newRow("escaped blank ends a key in a section")
            << QByteArray("[s]\na\\ =v\n") << Values{{{"s", "a/"}, "v"}};
        QTest::newRow("U+FEFF after an escape")
            << QByteArray("a=\\t\xef\xbb\xbfx\n") << Values{{{"", "a"}, text(u"\t\ufeffx")}};
        QTest::newRow("U+FEFF after a quote")
            << QByteArray("a=\"\xef\xbb\xbf\"\n") << Values{{{"", "a"}, text(u"\ufeff")}};
        QTest::newRow("continued line, then CR CR")
            << QByteArray("a=1\\\r\rb=2\n") << Values{{{"", "a"}, "1"}, {{"", "b"}, "2"}};
        QTest::newRow("continued line over CRLF") << QByteArray("a=x\\\r\nb=2\r\nc=3\r\n")
                                                  << Values{{{"", "a"}, "xb=2"}, {{"", "c"}, "3"}};
        QTest::newRow("continued line before the '='") // found by the fuzzer
            << QByteArray("\\\n=v") << Values{{{"", "/"}, "v"}};
        QTest::newRow("backslash at the end of the file")
            << QByteArray("[s]\na=1\\") << Values{{{"s", "a"}, "1"}};
        QTest::newRow("form feed before a bracket")
            << QByteArray("\f[k=v\n") << Values{{{"", "[k"}, "v"}};
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf[s]\nk=v\n") << Values{{{"s", "k"}, "v"}};
        QTest::newRow("repeated key: the last counts")
            << QByteArray("[s]\nk=1\nk=2\n[t]\nk=3\n[s]\nj=4\n")
            << Values{{{"s", "k"}, "2"}, {{"t", "k"}, "3"}, {{"s", "j"}, "4"}};
        QTest::newRow("[General] and [%General]")
            << QByteArray("[general]\na=1\n[%General]\nb=2\n")
            << Values{{{"", "a"}, "1"}, {{"General", "b"}, "2"}};
        QTest::newRow("bracket closed inside a header")
            << QByteArray("[a]b]\nk=v\n") << Values{{{"a", "k"}, "v"}};
        QTest::newRow("escaped half of a surrogate pair, quote left open")
            << QByteArray("k=\"\\xd800") << Values{{{"", "k"}, QString(QChar(0xd800))}};
        QTest::newRow("NUL byte") << QByteArray("k=a\0b\n", 6)
                                  << Values{{{"", "k"}, QString("a") + QChar(0) + "b"}};
    }
    void rewritingReadsTheSame()
    {
        QFETCH(QByteArray, file);
        QFETCH(Values, read);
        const IniFile first = IniFile::parse(file);
        QCOMPARE(first.values(), read);
        const QByteArray written = first.toBytes();
        const IniFile second = IniFile::parse(written);
        QCOMPARE(second.values(), read);
        QCOMPARE(second.toBytes(), written);
    }

    // Lines of other programs that read back the same are written back byte for byte; a key
    // that must be escaped keeps its value as found, so QSettings still reads it typed.
    void foreignLinesStayAsTheyWere()
    {
        const QByteArray file = "[General]\nfoo = @Variant(\\0\\0\\0\\x7f)\n\n"
                                "[Other]\nk=@ByteArray(x)\nlist=a, b\nq=\" x \" ; note\n"
                                "\f[b=@ByteArray(y)\n";
        const QByteArray expected = "[General]\nfoo= @Variant(\\0\\0\\0\\x7f)\n\n"
                                    "[Other]\nk=@ByteArray(x)\nlist=a, b\nq=\" x \" \n"
                                    "%5Bb=@ByteArray(y)\n";
        QCOMPARE(IniFile::parse(file).toBytes(), expected);
    }

    // What this program writes reads back the same, also with QSettings where it can have
    // such a key.
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("qsettings"); // QSettings has no empty section, no key ending '/'
        QTest::newRow("section General") << "General"
                                         << "k"
                                         << "v" << true;
        QTest::newRow("section gENERAL") << "gENERAL"
                                         << "k"
                                         << "v" << true;
        QTest::newRow("no section") << ""
                                    << "k"
                                    << "v" << false;
        QTest::newRow("key ending in /") << "s"
                                         << "k/"
                                         << "v" << false;
        QTest::newRow("key /") << "s"
                               << "/"
                               << "v" << false;
        QTest::newRow("section ending in /") << "s/"
                                             << "k"
                                             << "v" << false;
        QTest::newRow("key and section of every kind")
            << text(u"a\"b]; [x") << text(u"[k ü=€\u2028") << "v" << true;
        QTest::newRow("half a surrogate pair") // found by the fuzzer
            << "s"
            << "k" << QString(QChar(0xdc00)) + "1" + QChar(0xd800) << false;
        QTest::newRow("U+FEFF first") << "s"
                                      << "k" << text(u"\ufeffx") << true;
    }
    void writtenValuesReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, qsettings);
        IniFile file = IniFile::parse("[s]\nold=1\n");
        file.setValue(section, key, value);
        const QByteArray written = file.toBytes();
        Values expected{{{"s", "old"}, "1"}};
        expected.insert({section, key}, value);
        QCOMPARE(IniFile::parse(written).values(), expected);

        if (!qsettings)
            return;
        QTemporaryDir dir;
        QFile out(dir.filePath("a.ini"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(written);
        out.close();
        QSettings earlier(out.fileName(), QSettings::IniFormat);
        QCOMPARE(earlier.value(section + '/' + key).toString(), value);
    }

    // Of a repeated key, the one that counts is the one written.
    void aRepeatedKeyIsWrittenWhereItIsRead()
    {
        IniFile file = IniFile::parse("[s]\nk=1\n[t]\nk=2\n[s]\nk=3\nj=4\n");
        file.setValue("s", "k", "5");
        QCOMPARE(IniFile::parse(file.toBytes()).values(),
                 (Values{{{"s", "k"}, "5"}, {{"t", "k"}, "2"}, {{"s", "j"}, "4"}}));
    }

    // A plain-text writer's value whose own syntax uses ';' is read whole by plainValue, while
    // value() keeps QSettings' rule that ';' starts a comment.
    void plainValueRunsPastSemicolons_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("plain");
        QTest::newRow("unquoted list") << QByteArray("k=a=1;b=2;c=3") << "a=1"
                                       << "a=1;b=2;c=3";
        QTest::newRow("quoted, then a comment") << QByteArray("k=\"a=1;b=2\" ; note") << "a=1;b=2"
                                                << "a=1;b=2";
        QTest::newRow("no semicolon") << QByteArray("k=a=1") << "a=1"
                                      << "a=1";
        QTest::newRow("only at the end") << QByteArray("k=a=1;\r\nj=2") << "a=1"
                                         << "a=1;";
    }
    void plainValueRunsPastSemicolons()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        QFETCH(QString, plain);
        const IniFile file = IniFile::parse("[s]\n" + line + "\n");
        QCOMPARE(file.value("s", "k"), std::optional<QString>(value));
        QCOMPARE(file.plainValue("s", "k"), std::optional<QString>(plain));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "test_ini_file.moc"
