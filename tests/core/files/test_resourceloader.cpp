/*
 * Checks how named resources are found, unpacked and loaded as bytes or text, both from the
 * program's own resources and from a module provider. A binary Qt resource bundle is built in
 * memory and registered under /rcdata for each test, and a fake provider answers for one module
 * handle. A name has its first dot turned into an underscore before the lookup. The stored bytes
 * are then copied as they are or inflated when they begin with the pack mark, so the bundle holds
 * good, empty, damaged and cut-off entries.
 */
#include "core/files/resourceloader.h"
#include "platform/runtime/services.h"

#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QBuffer>
#include <QHashFunctions>
#include <QResource>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <zlib.h>

using namespace core;

namespace {

// Gives the stored form of a packed resource: a four-byte mark followed by a zlib stream.
// compressBound gives the largest size the stream may need, compress2 replaces it with the real
// size, and the buffer is cut to that.
QByteArray Packed(const QByteArray& payload)
{
    uLongf size = compressBound(uLong(payload.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(payload.constData()),
              uLong(payload.size()), 9);
    out.truncate(qsizetype(size));
    return QByteArray("ziP\x01", 4) + out;
}

// Builds a binary resource bundle (the Qt resource format, version 1) holding files
// in one folder, so that the program's resources can be supplied per test.
QByteArray ResourceBundle(const std::map<QString, QByteArray>& files)
{
    // Appends the low bytes of a number with the highest first, as the format wants: 20 in 4 bytes
    // becomes 00 00 00 14.
    auto be = [](QByteArray& out, quint64 v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    struct Entry
    {
        QString name;
        QByteArray data;
        uint hash;
    };
    std::vector<Entry> entries;
    // The hash must come from the function Qt's own reader uses, or its search would miss the
    // names.
    for (const auto& [name, data] : files)
        entries.push_back({name, data, qt_hash(name)});
    // The reader finds children by binary search over their name hashes.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.hash < b.hash; });

    QByteArray names, data, tree;
    // Root folder: name offset, flags (folder), child count, first child.
    be(tree, 0, 4);
    be(tree, 2, 2);
    be(tree, quint64(entries.size()), 4);
    // Nodes are counted from the root as 0, so the files start at 1. Root and file nodes both take
    // 14 bytes, which lets a reader find a node by its number.
    be(tree, 1, 4);
    for (const Entry& e : entries) {
        // Offsets are taken before the entry is appended. A name is a 2-byte length, a 4-byte hash
        // and 2 bytes per character, so the 8 characters of LOGO_svg take 22 bytes.
        const quint64 nameOffset = quint64(names.size());
        be(names, quint64(e.name.size()), 2);
        be(names, e.hash, 4);
        for (QChar c : e.name)
            be(names, c.unicode(), 2);
        const quint64 dataOffset = quint64(data.size());
        be(data, quint64(e.data.size()), 4);
        data.append(e.data);
        be(tree, nameOffset, 4);
        be(tree, 0, 2); // plain file
        be(tree, 0, 2); // any territory
        be(tree, 1, 2); // language C
        be(tree, dataOffset, 4);
    }
    QByteArray out("qres");
    // Four bytes of "qres" and four 4-byte numbers. With nine files the tree has 10 nodes of 14
    // bytes, so the data starts at 20 + 140 = 160.
    const quint64 header = 20;
    be(out, 1, 4);
    be(out, header, 4); // tree
    be(out, header + quint64(tree.size()), 4); // data
    be(out, header + quint64(tree.size() + data.size()), 4); // names
    // The parts must follow in the order in which the offsets above were added up.
    return out + tree + data + names;
}

// More than one inflate block.
QByteArray BigPayload()
{
    // Comes to 108890 bytes: 88890 digits and 20000 commas.
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += QByteArray::number(i) + ',';
    return big;
}

// Stands in for the provider of module resources. It knows module 7 alone, ignores case as the
// lookup there is left to it, and notes each name it is asked for, found or not, so a test can see
// what the loader passed on.
class TFakeModuleResources : public IModuleResources
{
public:
    bool ResourceExists(TModuleHandle module, const QString& name) override
    {
        QByteArray ignored;
        return ReadResource(module, name, ignored);
    }
    bool ReadResource(TModuleHandle module, const QString& name, QByteArray& data) override
    {
        asked.append(name);
        if (module != 7)
            return false;
        for (const auto& [key, value] : resources)
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                data = value;
                return true;
            }
        return false;
    }
    std::map<QString, QByteArray> resources;
    QStringList asked;
};

// Registers the bundle and installs the provider for each test, and undoes both afterwards. Qt and
// the service registry work with the addresses of bundle_ and modules_, so these are members that
// outlive the registration.
class ResourceLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plain_ = QByteArray("<svg>plain</svg>");
        bundle_ = ResourceBundle({
            {QStringLiteral("LOGO_svg"), plain_},
            {QStringLiteral("packed_txt"),
             Packed(platform::TextEncodingPreamble(platform::TTextEncoding::UTF8)
                    + QStringLiteral("zażółć\r\ngęślą\r\n").toUtf8())},
            {QStringLiteral("ansi_txt"), platform::EncodeCp1250(u"Łódź\r\nb")},
            {QStringLiteral("logo_min.svg"), QByteArray("two dots")},
            {QStringLiteral("markonly_bin"), QByteArray("ziP\x01", 4)},
            {QStringLiteral("damaged_bin"), QByteArray("ziP\x01", 4) + QByteArray("not a zlib stream")},
            {QStringLiteral("truncated_bin"), Packed(BigPayload()).left(200)},
            {QStringLiteral("empty_bin"), QByteArray()},
            {QStringLiteral("big_bin"), Packed(BigPayload())},
        });
        ASSERT_TRUE(QResource::registerResource(reinterpret_cast<const uchar*>(bundle_.constData()),
                                                QStringLiteral("/rcdata")));
        platform::InstallService<IModuleResources>(&modules_);
    }
    void TearDown() override
    {
        platform::ResetService<IModuleResources>();
        // Must name the same data and the same root as the registration, or the bundle stays
        // registered.
        QResource::unregisterResource(reinterpret_cast<const uchar*>(bundle_.constData()), QStringLiteral("/rcdata"));
    }

    // Returns what was written even when loading fails, so that a test can also look at partial
    // output. Module 0 stands for the program's own resources.
    static QByteArray StreamOf(const QString& name, bool* ok, TModuleHandle module = 0)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        *ok = LoadResourceToStream(name, buffer, module);
        return buffer.data();
    }

    QByteArray plain_;
    QByteArray bundle_;
    TFakeModuleResources modules_;
};

TEST_F(ResourceLoaderTest, NameTakesItsFirstDotAsUnderscore)
{
    EXPECT_EQ(ResourceName(QStringLiteral("logo.svg")), QStringLiteral("logo_svg"));
    // Only the first dot changes, so logo.min.svg is stored as logo_min.svg. A request for
    // logo_min_svg has no dot to change and finds nothing.
    EXPECT_EQ(ResourceName(QStringLiteral("logo.min.svg")), QStringLiteral("logo_min.svg"));
    EXPECT_EQ(ResourceName(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_TRUE(ResourceExists(QStringLiteral("logo.min.svg")));
    EXPECT_FALSE(ResourceExists(QStringLiteral("logo_min_svg")));
}

TEST_F(ResourceLoaderTest, FindsProgramResourcesWithoutRegardToCase)
{
    EXPECT_TRUE(ResourceExists(QStringLiteral("logo.svg")));
    EXPECT_TRUE(ResourceExists(QStringLiteral("Logo.SVG")));
    EXPECT_FALSE(ResourceExists(QStringLiteral("missing.svg")));
}

TEST_F(ResourceLoaderTest, CopiesPlainPayloadAtTheStreamPosition)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write("head:");
    ASSERT_TRUE(LoadResourceToStream(QStringLiteral("logo.svg"), buffer));
    // The payload follows what was already written; the stream is neither rewound nor cleared.
    EXPECT_EQ(buffer.data(), QByteArray("head:") + plain_);
}

TEST_F(ResourceLoaderTest, InflatesPackedPayload)
{
    bool ok = false;
    EXPECT_EQ(StreamOf(QStringLiteral("big.bin"), &ok), BigPayload());
    EXPECT_TRUE(ok);
}

TEST_F(ResourceLoaderTest, FailsForMissingEmptyAndDamagedResources)
{
    const char* failing[] = {"missing.bin", "empty.bin", "markonly.bin", "damaged.bin", "truncated.bin"};
    for (const char* name : failing) {
        // Starts as true so that a failure has to be reported and cannot be left over.
        bool ok = true;
        StreamOf(QString::fromLatin1(name), &ok);
        EXPECT_FALSE(ok) << name;
        platform::TStringList list;
        list.Add(QStringLiteral("kept"));
        EXPECT_FALSE(LoadResourceToStrings(QString::fromLatin1(name), list)) << name;
    }
}

TEST_F(ResourceLoaderTest, LoadsTextByByteOrderMarkOrAsWindows1250)
{
    platform::TStringList list;
    list.Add(QStringLiteral("old"));
    ASSERT_TRUE(LoadResourceToStrings(QStringLiteral("packed.txt"), list));
    // The old line is gone, so loading replaces the list. The line break at the end of the text
    // does not make a third line, and the first line compares equal without the byte order mark.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), QStringLiteral("zażółć"));
    EXPECT_EQ(list.Strings(1), QStringLiteral("gęślą"));

    // These bytes carry no mark, so they are read as Windows-1250.
    ASSERT_TRUE(LoadResourceToStrings(QStringLiteral("ansi.txt"), list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), QStringLiteral("Łódź"));
}

TEST_F(ResourceLoaderTest, AsksTheModuleProviderWithTheStoredName)
{
    modules_.resources[QStringLiteral("Form_DigX")] = Packed("module text");
    EXPECT_TRUE(ResourceExists(QStringLiteral("form.DigX"), 7));
    bool ok = false;
    EXPECT_EQ(StreamOf(QStringLiteral("FORM.digx"), &ok, 7), QByteArray("module text"));
    EXPECT_TRUE(ok);
    // The loader changes the dot but passes the letters as the caller wrote them; matching
    // Form_DigX is up to the provider.
    EXPECT_EQ(modules_.asked.last(), QStringLiteral("FORM_digx"));

    EXPECT_FALSE(ResourceExists(QStringLiteral("form.DigX"), 8));
    EXPECT_FALSE(ResourceExists(QStringLiteral("logo.svg"), 7)) << "module resources are not the program's";

    platform::ResetService<IModuleResources>();
    // Without a provider a module's resource counts as missing.
    EXPECT_FALSE(ResourceExists(QStringLiteral("form.DigX"), 7));
    StreamOf(QStringLiteral("form.DigX"), &ok, 7);
    EXPECT_FALSE(ok);
}

// The limit applies to the inflated size. A run of zeros one byte too long packs to under 1 MiB,
// so the stored size gives no warning and the loader has to stop while inflating.
TEST_F(ResourceLoaderTest, RefusesPayloadThatInflatesPastTheCap)
{
    // A small stream of zeros that would inflate beyond the limit.
    QByteArray zeros(qsizetype(MaxInflatedResourceSize + 1), '\0');
    modules_.resources[QStringLiteral("bomb_bin")] = Packed(zeros);
    // Frees the large buffer before the loader produces its own output.
    zeros.clear();
    ASSERT_LT(modules_.resources[QStringLiteral("bomb_bin")].size(), 1024 * 1024);
    bool ok = true;
    const QByteArray written = StreamOf(QStringLiteral("bomb.bin"), &ok, 7);
    EXPECT_FALSE(ok);
    // Part of the payload may have been written before the failure, but not more than the limit.
    EXPECT_LE(written.size(), MaxInflatedResourceSize);
}

TEST_F(ResourceLoaderTest, ReportsAWriteFailureOfTheStream)
{
    QBuffer closed; // never opened: every write fails
    EXPECT_FALSE(LoadResourceToStream(QStringLiteral("logo.svg"), closed));
}

} // namespace
