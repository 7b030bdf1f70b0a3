/*
 * Checks the client side of the form update service with answers written in the tests, so no
 * server takes part. A catalogue body is inflated to text, ReadCatalogueAnswer turns the text into
 * lines, and TOffLineFiles::ApplyServerCatalogue merges those lines into its items by file name.
 * The address tests cover what surrounds this: the queries sent, the download addresses accepted
 * and the file names taken from them. The form service host is a setting shared by the whole
 * process, so the test that sets it also clears it.
 */
#include "store/update/serveranswers.h"

#include "core/ui/shellutils.h"
#include "platform/runtime/exception.h"
#include "store/catalogue/dosdatetime.h"
#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"

#include <QElapsedTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// compressBound gives the largest size the output can need, and compress writes the real length
// back into size, so the buffer is cut to that length. Without the cut, unused zero bytes would
// follow the stream. The check is EXPECT because ASSERT returns without a value, which a function
// returning QByteArray does not allow.
QByteArray Deflate(const QByteArray& Data)
{
    uLongf size = compressBound(uLong(Data.size()));
    QByteArray out(qsizetype(size), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.constData()),
                       uLong(Data.size())),
              Z_OK);
    out.resize(qsizetype(size));
    return out;
}

TEST(ServerQueries, IdentifiersArePercentEncoded)
{
    // The identifier is put in double quotes and encoded together with them: A B&c becomes
    // %22A%20B%26c%22. A bare & would end the ID parameter and start another.
    EXPECT_EQ(store::CatalogueQueryUrl(QStringLiteral("formy.example.pl"), QStringLiteral("A B&c")),
              QStringLiteral("https://formy.example.pl/external/ask.php?ask=1&p1=0&arch=zip&ID=%22A%20B%26c%22"));
    // The form symbol in p1 is encoded too, so PIT-37&x=1 stays one value and adds no parameter x.
    EXPECT_EQ(store::FormInfoQueryUrl(QStringLiteral("h"), QStringLiteral("PIT-37&x=1"), QStringLiteral("U")),
              QStringLiteral("https://h/external/ask.php?ask=3&p1=PIT-37%26x%3D1&ID=%22U%22"));
}

TEST(ServerAnswers, CatalogueBodyInflatesAsUtf8AndRefusesOtherBodies)
{
    EXPECT_EQ(store::InflateCatalogueAnswer(Deflate(QStringLiteral("nagłówek\r\nż").toUtf8())),
              QStringLiteral("nagłówek\r\nż"));
    EXPECT_THROW(store::InflateCatalogueAnswer(QByteArray("plain text")), platform::Exception);
    // Five bytes hold the two-byte zlib header and the start of the data, so the stream breaks off
    // before its end. A partial catalogue must throw, not come back as a shorter text.
    EXPECT_THROW(store::InflateCatalogueAnswer(Deflate("abcdef").left(5)), platform::Exception);
    EXPECT_THROW(store::InflateCatalogueAnswer(QByteArray()), platform::Exception);
    // One byte over the limit. A run of one letter compresses to a small fraction of its length,
    // so the limit has to apply to the inflated size, not to the size of the body received.
    EXPECT_THROW(store::InflateCatalogueAnswer(Deflate(QByteArray(store::kMaxCatalogueAnswerBytes + 1, 'a'))),
                 platform::Exception);
}

TEST(ServerAnswers, CatalogueLines)
{
    const int32_t start = store::PackDosDateTime(2024, 1, 1, 0, 0, 0);
    // Counted from 0, the items are symbol, group, title, address, one not checked here, module
    // name, file time, start date, end date, status and sections. The first line is a header and
    // is dropped. Six items are enough, as the VAT-7 line shows; those after the module name may
    // be missing.
    const QString text = QStringLiteral("naglowek,a,b,c,d,e,f\r\n"
                                        "PIT-37,PIT,Zeznanie,http://h/f/pit37,x,PIT37_29,123,%1,notadate,2,\"S1=a\"\r\n"
                                        "A,B,C,D,E\r\n" // five items: skipped
                                        "VAT-7,VAT,Deklaracja,u,x,VAT7\r\n"
                                        "X,G,T,u,x,M,zz,0,0,7\r\n")
                             .arg(start);
    const auto lines = store::ReadCatalogueAnswer(text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Symbol, QStringLiteral("PIT-37"));
    EXPECT_EQ(lines[0].GroupSymbol, QStringLiteral("PIT"));
    // The address and the module name both arrive without an extension, and the reader appends
    // .q3m to them.
    EXPECT_EQ(lines[0].URL, QStringLiteral("http://h/f/pit37.q3m"));
    EXPECT_EQ(lines[0].FileName, QStringLiteral("PIT37_29.q3m"));
    EXPECT_EQ(lines[0].ActualFileTime, 123);
    EXPECT_EQ(lines[0].DateStart, store::DosDateTimeToDateTime(start));
    EXPECT_EQ(lines[0].DateEnd, 0) << "a date that does not convert is 0, the start date stays";
    EXPECT_EQ(lines[0].Status, 2);
    EXPECT_EQ(lines[0].Sections, QStringLiteral("S1=a"));
    EXPECT_EQ(lines[1].FileName, QStringLiteral("VAT7.q3m"));
    // Status is optional so that a missing or unknown number differs from a known one. Applying
    // such a line then leaves the flags of an existing item as they were.
    EXPECT_FALSE(lines[1].Status.has_value());
    EXPECT_EQ(lines[2].ActualFileTime, 0);
    EXPECT_FALSE(lines[2].Status.has_value()) << "status 7 changes nothing";
    EXPECT_TRUE(store::ReadCatalogueAnswer(QStringLiteral("only a header")).isEmpty());
}

// A module name of the answer becomes a file of the forms folder and a name of the
// catalogue text: a line with anything but a bare file name is refused, the rest used.
TEST(ServerAnswers, CatalogueLineWithAModuleNameThatIsNoBareFileNameIsRefused)
{
    // Besides path separators, the list has two dots inside a name, a space, and an equals sign,
    // which would split a name=value line in the wrong place.
    const QStringList bad = {QStringLiteral("../../../../home/user/evil"),
                             QStringLiteral("a=b"),
                             QStringLiteral("sub/PIT37"),
                             QStringLiteral("sub\\PIT37"),
                             QStringLiteral("PIT..37"),
                             QStringLiteral("PIT 37")};
    // Good lines stand before and after the bad ones, which shows that a refusal skips one line
    // and does not end the reading.
    QString text = QStringLiteral("h\r\nPIT-37,PIT,Zeznanie,https://h/pit37,x,PIT37_29\r\n");
    for (const QString& name : bad)
        text += QStringLiteral("Z,G,T,https://h/z,x,\"%1\"\r\n").arg(name);
    text += QStringLiteral("VAT-7,VAT,Deklaracja,https://h/vat7,x,VAT7\r\n");
    QStringList refused;
    const auto lines = store::ReadCatalogueAnswer(text, &refused);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].FileName, QStringLiteral("PIT37_29.q3m"));
    EXPECT_EQ(lines[1].FileName, QStringLiteral("VAT7.q3m"));
    ASSERT_EQ(refused.size(), bad.size());
    // Refusals keep the order of the lines, so entry i must quote name i.
    for (qsizetype i = 0; i < bad.size(); ++i)
        EXPECT_TRUE(refused[i].contains(u'"' + bad[i] + u'"')) << refused[i].toStdString();

    // Had a=b been let through, the part before the equals sign could have turned up as an item
    // a.q3m.
    store::TOffLineFiles files;
    files.ApplyServerCatalogue(lines);
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(files.DataOfFileName(QStringLiteral("a.q3m")), nullptr);
}

TEST(ServerAnswers, FormInformation)
{
    struct Case
    {
        const char* Text;
        store::TFormInfoAnswer::TKind Kind;
        const char* URL;
        int64_t Size;
    };
    using K = store::TFormInfoAnswer;
    // The address is the second item of the second line and the size is the third. An address
    // makes the answer Ok even if the size is missing or is no number; the size is then 0. Fewer
    // than two lines and an empty address are told apart by Kind.
    const Case cases[] = {
        {"", K::NoAnswer, "", 0},
        {"one line", K::TooFewLines, "", 0},
        {"h\r\nx", K::NoAddress, "", 0},
        {"h\r\nx,", K::NoAddress, "", 0},
        {"h\r\nx,https://h/a.q3m", K::Ok, "https://h/a.q3m", 0},
        {"h\r\nx,https://h/a.q3m,2048,more\r\nrest", K::Ok, "https://h/a.q3m", 2048},
        {"h\r\nx,https://h/a.q3m,big", K::Ok, "https://h/a.q3m", 0},
    };
    for (const Case& c : cases) {
        const auto answer = store::ReadFormInfoAnswer(QString::fromUtf8(c.Text));
        EXPECT_EQ(answer.Kind, c.Kind) << c.Text;
        EXPECT_EQ(answer.URL, QString::fromUtf8(c.URL)) << c.Text;
        EXPECT_EQ(answer.Size, c.Size) << c.Text;
    }
}

TEST(ServerAddresses, RewritesReplaceTheFirstOccurrenceOnly)
{
    // Two rewrites are applied, .pliki to .pl/pliki and .q_p to .q3p, once each. Here h.pliki
    // becomes h.pl/pliki while the later a.pliki stays, and x.q_p becomes x.q3p.
    EXPECT_EQ(store::RewriteDownloadAddress(QStringLiteral("https://h.pliki/a.pliki/x.q_p")),
              QStringLiteral("https://h.pl/pliki/a.pliki/x.q3p"));
    EXPECT_EQ(store::RewriteDownloadAddress(QStringLiteral("https://h/a.q_p.q_p")),
              QStringLiteral("https://h/a.q3p.q_p"));
    // The match depends on letter case, so .Q_P is left alone.
    EXPECT_EQ(store::RewriteDownloadAddress(QStringLiteral("https://h/A.Q_P")), QStringLiteral("https://h/A.Q_P"));
    EXPECT_EQ(store::RewriteDownloadAddress(QStringLiteral("https://h/a.q3m")), QStringLiteral("https://h/a.q3m"));
}

TEST(ServerAddresses, OnlyHttpsOnTheConfiguredHost)
{
    const QString host = QStringLiteral("formy.example.pl");
    EXPECT_TRUE(store::IsAddressOnHost(QStringLiteral("https://formy.example.pl/pliki/a.q3m"), host));
    // Scheme and host are compared without regard to case, and an explicit 443 equals the https
    // default.
    EXPECT_TRUE(store::IsAddressOnHost(QStringLiteral("HTTPS://FORMY.example.pl:443/a"), host));
    // The host must match as a whole: a longer name that begins with it, or the same name in the
    // path, is refused. So are a user name in the address, another port and another scheme.
    for (const char* url :
         {"http://formy.example.pl/a", "https://formy.example.pl.evil.pl/a", "https://user@formy.example.pl/a",
          "https://formy.example.pl:8443/a", "https://evil.pl/formy.example.pl", "file:///etc/passwd", "", "not a url"})
        EXPECT_FALSE(store::IsAddressOnHost(QString::fromUtf8(url), host)) << url;
    EXPECT_FALSE(store::IsAddressOnHost(QStringLiteral("https://h/a"), QString()));
    // A host with its port: that port only.
    const QString withPort = QStringLiteral("127.0.0.1:8443");
    EXPECT_TRUE(store::IsAddressOnHost(QStringLiteral("https://127.0.0.1:8443/pliki/a.q3m"), withPort));
    // An address without a port means 443, which is not the configured 8443.
    for (const char* url : {"https://127.0.0.1/a", "https://127.0.0.1:443/a", "https://127.0.0.1:8444/a"})
        EXPECT_FALSE(store::IsAddressOnHost(QString::fromUtf8(url), withPort)) << url;
    // A configured host with a user name, a path or a port that is no number matches nothing, even
    // where the bare host would agree.
    for (const char* bad : {"u@127.0.0.1", "127.0.0.1/x", "127.0.0.1:x"})
        EXPECT_FALSE(store::IsAddressOnHost(QStringLiteral("https://127.0.0.1/a"), QString::fromUtf8(bad))) << bad;
}

TEST(ServerAddresses, TheFormServiceHostIsTheShopsUnlessSet)
{
    EXPECT_EQ(store::FormServiceHost(), QUrl(core::ShopHost()).host());
    store::SetFormServiceHost(QStringLiteral("formy.example.pl:8443"));
    EXPECT_EQ(store::FormServiceHost(), QStringLiteral("formy.example.pl:8443"));
    // An empty host brings back the default taken from core::ShopHost(). Without this reset, later
    // tests in the process would still see the host set above.
    store::SetFormServiceHost(QString());
    EXPECT_EQ(store::FormServiceHost(), QUrl(core::ShopHost()).host());
}

TEST(ServerAddresses, FileNamesAreBareModuleOrArchiveNames)
{
    for (const char* name : {"PIT37_29.q3m", "a-b.c.Q3P", "x.q3m"})
        EXPECT_TRUE(store::IsAcceptedServerFileName(QString::fromUtf8(name))) << name;
    // The extension must be the last part, so a.q3m.sh fails, and a name is needed before it, so
    // .q3m fails. The last entry ends in a line break, which a pattern closed by a dollar sign
    // alone could let through.
    for (const char* name :
         {"", ".", "..", ".q3m", "../a.q3m", "a/b.q3m", "a\\b.q3m", "a.so", "a.q3m.sh", "a b.q3m", "ł.q3m", "a.q3m\n"})
        EXPECT_FALSE(store::IsAcceptedServerFileName(QString::fromUtf8(name))) << name;
    // The name is taken from the path, so the slash inside the query does not count. A backslash
    // separates like a slash, and an address ending in a slash gives an empty name.
    EXPECT_EQ(store::ServerFileName(QStringLiteral("https://h/pliki/a.q3p?x=/y")), QStringLiteral("a.q3p"));
    EXPECT_EQ(store::ServerFileName(QStringLiteral("https://h/pliki\\b.q3m")), QStringLiteral("b.q3m"));
    EXPECT_EQ(store::ServerFileName(QStringLiteral("https://h/")), QString());
}

} // namespace

namespace {

TEST(ServerCatalogue, LinesFindTheirItemByFileNameOrAddOne)
{
    store::TOffLineFiles files;
    const int32_t start = store::PackDosDateTime(2024, 1, 1, 0, 0, 0);
    files.ApplyServerCatalogue(store::ReadCatalogueAnswer(
        QStringLiteral("h\r\n"
                       "PIT-37,PIT,Zeznanie,https://h/pit37,x,PIT37_29,77,%1,0,2,<SE>A</SE>\r\n"
                       ",VAT,Deklaracja,https://h/vat7,x,VAT7\r\n")
            .arg(start)));
    ASSERT_EQ(files.Count(), 2);
    // The lookup ignores letter case: the line brought PIT37_29.q3m.
    store::TROffLineFile* pit = files.DataOfFileName(QStringLiteral("pit37_29.Q3M"));
    ASSERT_NE(pit, nullptr);
    EXPECT_EQ(pit->FSymbol, QStringLiteral("PIT-37"));
    EXPECT_EQ(pit->FGroupSymbol, QStringLiteral("PIT"));
    EXPECT_EQ(pit->FURL, QStringLiteral("https://h/pit37.q3m"));
    EXPECT_EQ(pit->FActualFileTime, 77);
    EXPECT_EQ(pit->FDateStart, store::DosDateTimeToDateTime(start));
    // Status 2 sets both flags, not current and test version.
    EXPECT_TRUE(pit->FIsNotCurrent);
    EXPECT_TRUE(pit->TestVersion());
    EXPECT_EQ(pit->SectionCount(), 1);
    EXPECT_FALSE(pit->FileExists()) << "an item only the server knows is not present";
    EXPECT_EQ(pit->FModuleVersion, 0);
    // An empty symbol takes the module name.
    EXPECT_EQ(files.DataOfFileName(QStringLiteral("VAT7.q3m"))->FSymbol, QStringLiteral("VAT7"));

    // A second answer changes the same item; status 7 keeps the flags, a line without
    // item 10 keeps the sections.
    files.ApplyServerCatalogue(store::ReadCatalogueAnswer(
        QStringLiteral("h\r\nPIT-37,PIT,\"Nowy tytuł\",https://h/pit37,x,PIT37_29,78,0,0,7\r\n")));
    // The count is still 2 and pit, fetched before the second answer, shows the new values: the
    // item was changed in place, not replaced.
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(pit->FTitle, QStringLiteral("Nowy tytuł"));
    EXPECT_EQ(pit->FActualFileTime, 78);
    EXPECT_EQ(pit->FDateStart, 0);
    EXPECT_TRUE(pit->FIsNotCurrent);
    EXPECT_TRUE(pit->TestVersion());
    EXPECT_EQ(pit->SectionCount(), 1);
    // Status 1 makes it current and no test version; an empty item 10 clears the sections.
    files.ApplyServerCatalogue(
        store::ReadCatalogueAnswer(QStringLiteral("h\r\nPIT-37,PIT,T,u,x,PIT37_29,78,0,0,1,\r\n")));
    EXPECT_FALSE(pit->FIsNotCurrent);
    EXPECT_FALSE(pit->TestVersion());
    EXPECT_EQ(pit->SectionCount(), 0);
}

TEST(ServerCatalogue, ALongAnswerAppliesInLinearTime)
{
    // Every line a new item, each found again by a later line in another letter case:
    // the file-name index is not made anew for each item.
    QString text = QStringLiteral("h\r\n");
    // The loop below repeats every thousandth item, 20 lines in all, with a lower-case module
    // name. They must match existing items, so the count stays at 20000.
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("S%1,G,T,https://h/m%1,x,M%1\r\n").arg(i);
    for (int i = 0; i < count; i += 1000)
        text += QStringLiteral("S%1,G,Drugi,https://h/m%1,x,m%1\r\n").arg(i);
    store::TOffLineFiles files;
    // M0 is there before the measured call, so that call both updates an old item and adds 19999
    // new ones.
    files.ApplyServerCatalogue(store::ReadCatalogueAnswer(QStringLiteral("h\r\nS0,G,T,u,x,M0\r\n")));
    QElapsedTimer clock;
    clock.start();
    // The measured time covers parsing as well as merging.
    files.ApplyServerCatalogue(store::ReadCatalogueAnswer(text));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(files.Count(), count);
    // 5000 is a multiple of 1000, so its repeated line changed the title; 5001 was listed once and
    // keeps T.
    EXPECT_EQ(files.DataOfFileName(QStringLiteral("m5000.Q3M"))->FTitle, QStringLiteral("Drugi"));
    EXPECT_EQ(files.DataOfFileName(QStringLiteral("M5001.q3m"))->FTitle, QStringLiteral("T"));
    EXPECT_EQ(files.DataOfSymbol(QStringLiteral("S7")), nullptr) << "an item only the server knows is not present";
}

} // namespace
