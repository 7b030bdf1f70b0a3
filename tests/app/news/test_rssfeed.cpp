// The news feed: its own XML reader (tags found by "<" and ">", self-closing and
// unclosed elements taking the rest, the caps that keep a hostile feed harmless), the
// feed's dates, the channel and its items, the HTML page, the fetch over the loopback
// server, and the panel that shows the items by day with the new ones on a band.
#include "app/dialogs/newspanelform.h"
#include "app/news/rssfeed.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testkit.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using app::TTarn2RSSChannel;
using app::TTarn2RSSXMLNode;
using app::TTarn2RSSXMLParser;

// The tree as text: name(value)[children], for comparing whole trees in a table.
QString RssTreeText(const TTarn2RSSXMLNode* Node)
{
    // A node without a value gets no round brackets, and one without a name starts with them:
    // root[a] says that a has no value, and (tail) is an unnamed child. The recursion is as deep
    // as the tree, so use it for small trees.
    QString text = Node->GetName();
    if (!Node->GetValue().isEmpty())
        text += QLatin1Char('(') + Node->GetValue() + QLatin1Char(')');
    if (Node->ChildCount() > 0) {
        text += QLatin1Char('[');
        for (int c = 0; c < Node->ChildCount(); ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            text += RssTreeText(Node->Child(c));
        }
        text += QLatin1Char(']');
    }
    return text;
}

TEST(RSSReader, BuildsTheTreeByItsOwnRules)
{
    // The self-closing row traced: the name keeps its slash, br/, and everything after the tag
    // belongs to that element. So text becomes its value, and the closing tag of a, which no
    // longer ends anything, becomes a child named /a. In the row with the unfinished tag, the text
    // before it is kept as the value and the broken tag is dropped.
    const struct
    {
        const char* Name;
        QString Text;
        QString Tree;
    } cases[] = {
        {"plain elements", u"<a><b>xy</b><c>zz</c></a>"_qs, u"root[a[b(xy),c(zz)]]"_qs},
        {"closing tag in other case and with blanks", u"<Title>ab</TITLE ><x>cd</x>"_qs, u"root[Title(ab),x(cd)]"_qs},
        {"a self-closing element takes the rest, a closing tag of its parent too", u"<a><br/>text</a>"_qs,
         u"root[a[br/(text)[/a]]]"_qs},
        {"text after children is an unnamed child", u"<a><b>xy</b>tail<c>zz</c></a>"_qs,
         u"root[a[b(xy),(tail),c(zz)]]"_qs},
        {"a single character is not a value", u"<a>x</a>"_qs, u"root[a]"_qs},
        {"blanks are no value", u"<a>   </a>"_qs, u"root[a]"_qs},
        {"a < without > ends the node", u"<a>text<b"_qs, u"root[a(text)]"_qs},
        {"attributes are dropped", u"<item id=\"7\"><t>ab</t></item>"_qs, u"root[item[t(ab)]]"_qs},
        {"declarations are skipped", u"<?xml version=\"1.0\"?><a>ab</a>"_qs, u"root[a(ab)]"_qs},
        {"no tags: the text is the value", u"just text"_qs, u"root(just text)"_qs},
        {"empty", QString(), u"root"_qs},
    };
    for (const auto& row : cases) {
        TTarn2RSSXMLParser parser;
        parser.SetXML(row.Text);
        EXPECT_EQ(RssTreeText(parser.Root()), row.Tree) << row.Name;
    }
}

TEST(RSSReader, KeepsInnerTextsFullNamesAndTheUtf8Declaration)
{
    TTarn2RSSXMLParser parser;
    parser.SetXML(
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>T<b>x</b></title></channel></rss>"_qs);
    EXPECT_TRUE(parser.Root()->IsUTF8());
    // Names are compared without regard to case, and the last argument lets the search go below
    // the direct children. The title lies three levels under the root, so the same call with false
    // finds nothing. Left out, the argument means a deep search, as the lookup of channel shows.
    TTarn2RSSXMLNode* title = parser.FindNode(parser.Root(), u"TITLE"_qs, true);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetXML(), u"T<b>x</b>"_qs);
    EXPECT_EQ(title->GetFullName(), u"root/rss/channel/title"_qs);
    EXPECT_FALSE(parser.FindNode(parser.Root(), u"TITLE"_qs, false));

    TTarn2RSSXMLNode* channel = parser.FindNode(parser.Root(), u"channel"_qs);
    // Children are read through a cursor held in the node: FirstChildNode places it, GetChildNode
    // returns the node under it, and NextChildNode gives false when no further child follows.
    ASSERT_TRUE(channel->FirstChildNode());
    EXPECT_EQ(channel->GetChildNode(), title);
    EXPECT_FALSE(channel->NextChildNode());
    TTarn2RSSXMLNode* b = parser.FindNode(title, u"b"_qs);
    ASSERT_TRUE(b);
    b->ResetChildNode();
    EXPECT_EQ(testsupport::MessageOf<platform::Exception>([&] { b->GetChildNode(); }),
              u"Przekroczenie zakresu child nodes"_qs);
}

// A feed of many self-closing tags nests one element in the next; the reader must
// neither recurse nor copy the rest of the text at each level.
TEST(RSSReader, AHostileFeedIsCappedInDepthAndSize)
{
    // None of these elements is closed. The description takes the run of br elements, and each of
    // those takes the ones after it, so without a cap the tree would be some 200000 levels deep.
    QString text = u"<rss><channel><item><description>"_qs;
    for (int i = 0; i < 200000; ++i)
        text += u"<br/>"_qs;
    TTarn2RSSXMLParser parser;
    parser.SetXML(text);
    int depth = 0;
    const TTarn2RSSXMLNode* node = parser.Root();
    while (node->ChildCount() > 0) {
        ASSERT_EQ(node->ChildCount(), 1);
        node = node->Child(0);
        ++depth;
    }
    EXPECT_EQ(depth, app::kRSSMaxDepth);
    // The deepest element keeps the rest as its value.
    EXPECT_TRUE(node->GetValue().startsWith(u"<br/><br/>"_qs));
    // A br tag has five characters, so a remainder of 0 means that the value holds whole tags
    // only.
    EXPECT_EQ(node->GetValue().size() % 5, 0);

    TTarn2RSSChannel channel;
    channel.SetXML(text);
    ASSERT_EQ(channel.ItemsCount(), 1);
    EXPECT_TRUE(channel.GetItems(0).GetDescription().startsWith(u"<br/>"_qs));

    // The source is 7 characters over the cap, 3 for the opening tag and 4 for the closing one.
    // The cut keeps the opening tag, and the value gets the remaining kRSSMaxText - 3 letters.
    const QString big = u"<a>"_qs + QString(app::kRSSMaxText, QLatin1Char('x')) + u"</a>"_qs;
    parser.SetXML(big);
    EXPECT_EQ(parser.GetXML().size(), app::kRSSMaxText);
    // Cut before its closing tag, the element takes the rest.
    EXPECT_EQ(parser.Root()->Child(0)->GetValue().size(), app::kRSSMaxText - 3);
}

TEST(RSSDates, ReadsTheFeedsDatesByTheirWords)
{
    // The value 0 stands for a date that could not be read. The zone word is not applied: 10:05:30
    // +0100 stays 10:05:30. Fields are taken by position with the weekday first, so in 16 Dec 2026
    // the 16 passes for the weekday and Dec for the day, which gives 0. Hour 24 and minute 60 are
    // carried over, 24:00 on 16 December being 17 December, whereas hour 25 counts as 0 and leaves
    // the minutes alone.
    const struct
    {
        const char* Name;
        QString Text;
        platform::TDateTime Expected;
    } cases[] = {
        {"full", u"Thu, 17 Dec 2026 10:05:30 +0100"_qs, platform::EncodeDateTime(2026, 12, 17, 10, 5, 30, 0)},
        {"month in other case", u"Mon, 07 jAN 2025 00:00:00 GMT"_qs, platform::EncodeDate(2025, 1, 7)},
        {"hour 24 runs into the next day", u"Wed, 16 Dec 2026 24:00:00 GMT"_qs, platform::EncodeDate(2026, 12, 17)},
        {"minute 60 runs into the next hour", u"Wed, 16 Dec 2026 10:60:00 GMT"_qs,
         platform::EncodeDateTime(2026, 12, 16, 11, 0, 0, 0)},
        {"hour out of range counts 0", u"Wed, 16 Dec 2026 25:10:00 GMT"_qs,
         platform::EncodeDateTime(2026, 12, 16, 0, 10, 0, 0)},
        {"a bad month", u"Wed, 16 Dex 2026 10:00:00 GMT"_qs, 0},
        {"a long month name", u"Wed, 16 December 2026 10:00:00"_qs, 0},
        {"year below 1001", u"Wed, 16 Dec 1000 10:00:00"_qs, 0},
        {"day 32", u"Wed, 32 Dec 2026"_qs, 0},
        {"31 February", u"Wed, 31 Feb 2026"_qs, 0},
        {"without the weekday the words shift", u"16 Dec 2026 10:00:00"_qs, 0},
        {"date only", u"Wed,16 Dec 2026"_qs, platform::EncodeDate(2026, 12, 16)},
        {"empty", QString(), 0},
    };
    for (const auto& row : cases)
        EXPECT_DOUBLE_EQ(app::RSSDateToDateTime(row.Text), row.Expected) << row.Name;
}

// The tests of the channel, the page, the fetch and the panel share this feed. Its four items fall
// on three days, two on 17 December and one each on 14 and 1 December. Their links are of four
// kinds, in this order: https, http, a module and a script. Adding or moving an item changes the
// counts expected in several tests.
const char* const kRssFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel>
<title>Serwis</title><link>https://example.invalid/</link><language>pl</language>
<pubDate>Thu, 17 Dec 2026 10:05:00 +0100</pubDate>
<item><title>Nowość</title><description>Nowa wersja <b>PIT-37</b></description>
<link>https://example.invalid/pit</link><pubDate>Thu, 17 Dec 2026 09:00:00 +0100</pubDate></item>
<item><title>Drugi</title><description>Także dziś</description>
<link>http://example.invalid/b</link><pubDate>Thu, 17 Dec 2026 08:00:00 +0100</pubDate></item>
<item><title>Moduł</title><description>Moduł do pobrania</description>
<link>https://example.invalid/PDR.Q3P</link><pubDate>Mon, 14 Dec 2026 08:00:00 +0100</pubDate></item>
<item><title>Stare</title><description>Dawno &lt;temu&gt;</description>
<link>javascript:alert(1)</link><pubDate>Tue, 01 Dec 2026 08:00:00 +0100</pubDate></item>
</channel></rss>)";

TEST(RSSChannel, ReadsTheChannelAndItsItemsInBothForms)
{
    TTarn2RSSChannel channel;
    channel.SetXML(QString::fromUtf8(kRssFeed));
    ASSERT_TRUE(channel.HasChannel());
    EXPECT_EQ(channel.Title(), u"Serwis"_qs);
    EXPECT_EQ(channel.Language(), u"pl"_qs);
    EXPECT_DOUBLE_EQ(channel.PubDate(), platform::EncodeDateTime(2026, 12, 17, 10, 5, 0, 0));
    ASSERT_EQ(channel.ItemsCount(), 4);
    // By default the tags are dropped and their text stays. AsText takes effect on the next
    // GetItems, with no new SetXML, and then the inner source comes back as written.
    EXPECT_EQ(channel.GetItems(0).GetDescription(), u"Nowa wersja PIT-37"_qs);
    EXPECT_EQ(channel.GetItems(0).GetLink(), u"https://example.invalid/pit"_qs);
    channel.AsText = true;
    EXPECT_EQ(channel.GetItems(0).GetDescription(), u"Nowa wersja <b>PIT-37</b>"_qs);
    EXPECT_EQ(channel.GetItems(0).GetTitle(), u"Nowość"_qs);

    TTarn2RSSChannel none;
    none.SetXML(u"<rss><item><title>x y</title></item></rss>"_qs);
    EXPECT_FALSE(none.HasChannel());
    EXPECT_EQ(none.ItemsCount(), 0);
}

TEST(RSSChannel, AnItemsIdFollowsEachOfItsFourTexts)
{
    const QString base = u"<channel><item><title>T1</title><description>D1</description>"
                         u"<link>L1</link><pubDate>P1</pubDate></item></channel>"_qs;
    TTarn2RSSChannel channel;
    channel.SetXML(base);
    const QString id = channel.GetItems(0).ID();
    EXPECT_EQ(id.size(), 32);
    // The hash is taken over date, description, title and link in this order, with nothing between
    // them. The date goes in as text, so P1 counts though it is no date. MD5 has 16 bytes, hence
    // the 32 hex digits, here in upper case.
    EXPECT_EQ(id, QString::fromLatin1(QCryptographicHash::hash("P1D1T1L1", QCryptographicHash::Md5).toHex().toUpper()));
    for (const char* part : {"T1", "D1", "L1", "P1"}) {
        QString changed = base;
        changed.replace(QLatin1String(part), QLatin1String(part) + u"x"_qs);
        TTarn2RSSChannel other;
        other.SetXML(changed);
        EXPECT_NE(other.GetItems(0).ID(), id) << part;
    }
}

TEST(RSSChannel, MakesAnEscapedPageGroupedByDay)
{
    TTarn2RSSChannel channel;
    channel.SetXML(
        QString::fromUtf8(kRssFeed).replace(u"<title>Serwis</title>"_qs, u"<title>A&amp;B \"x\"</title>"_qs));
    // The date given splits the page: the items of 17 December come above the heading for the
    // previous ones, those of 14 and 1 December below it. The reader does not decode entities, so
    // the ampersand written as an entity in the title is escaped a second time on the page.
    const QString html = channel.MakeHTML(platform::EncodeDate(2026, 12, 15));
    EXPECT_TRUE(html.startsWith(u"<h2>Wiadomości: A&amp;amp;B &quot;x&quot;</h2><h3>Najnowsze</h3>"_qs))
        << html.toStdString();
    // Two items of one day under one heading; the module and script links get no anchor.
    EXPECT_EQ(html.count(u"<h3>z dnia: "_qs), 3);
    EXPECT_EQ(html.count(u"<hr/><h2>poprzednie:</h2>"_qs), 1);
    EXPECT_LT(html.indexOf(u"Także dziś"_qs), html.indexOf(u"poprzednie"_qs));
    EXPECT_EQ(html.count(u"&nbsp;Więcej</a>"_qs), 2);
    EXPECT_TRUE(html.contains(u"<a href=\"https://example.invalid/pit\">"_qs));
    EXPECT_FALSE(html.contains(u"javascript"_qs));
    EXPECT_FALSE(html.contains(u"<b>PIT-37"_qs));
    EXPECT_TRUE(html.contains(u"Dawno &amp;lt;temu&amp;gt;"_qs));
    EXPECT_EQ(html.count(u"<ul>"_qs), html.count(u"</ul>"_qs));
}

TEST(RSSLinks, OnlyWebLinksWithoutModulesOpen)
{
    // A module is known by the ending of the path, in either case and also in front of a query
    // string. Being a module outweighs an https address, so such a link is not openable. Of the
    // other rows only those with http and https pass.
    const struct
    {
        QString Link;
        bool Module;
        bool Openable;
    } cases[] = {
        {u"https://example.invalid/a"_qs, false, true},
        {u"http://example.invalid/a?x=1"_qs, false, true},
        {u"https://example.invalid/PDR.Q3P"_qs, true, false},
        {u"https://example.invalid/x.q_p?v=2"_qs, true, false},
        {u"https://example.invalid/m.q3m"_qs, true, false},
        {u"javascript:alert(1)"_qs, false, false},
        {u"file:///etc/passwd"_qs, false, false},
        {u"/local/path"_qs, false, false},
        {QString(), false, false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(app::IsRSSModuleLink(row.Link), row.Module) << row.Link.toStdString();
        EXPECT_EQ(app::IsRSSOpenableLink(row.Link), row.Openable) << row.Link.toStdString();
    }
}

TEST(RSSFetch, ReadsTheFeedAndRefusesOneAboveTheCap)
{
    testsupport::LoopbackServer server(testsupport::LoopbackServer::Mode::Http);
    QByteArray body = QByteArray(kRssFeed);
    // The variable body is captured by reference, so assigning it later changes the next answer
    // without a new handler.
    server.SetHandler([&](const testsupport::Request& request) {
        testsupport::Reply reply;
        reply.body = request.target.endsWith("big") ? QByteArray(app::kRSSMaxText + 10, 'x') : body;
        return reply;
    });
    app::TTarn2RSSReader reader;
    reader.RSSUrl = server.Url(u"/feed"_qs);
    const QString text = reader.ReadRSSXML(QString());
    EXPECT_TRUE(reader.ErrorMessage.isEmpty()) << reader.ErrorMessage.toStdString();
    EXPECT_TRUE(text.contains(u"Nowość"_qs));

    // Without the declaration the bytes are Windows-1250.
    body = QByteArray("<channel><title>\xB9\xEA</title></channel>");
    EXPECT_EQ(reader.ReadRSSXML(QString()), u"<channel><title>ąę</title></channel>"_qs);

    reader.RSSUrl = server.Url(u"/big"_qs);
    EXPECT_TRUE(reader.ReadRSSXML(QString()).isEmpty());
    EXPECT_EQ(reader.ErrorMessage, u"Plik wiadomości jest za duży."_qs);

    reader.RSSUrl.clear();
    EXPECT_TRUE(reader.ReadRSSXML(QString()).isEmpty());
    // Three requests, two for the feed and one for the big file: a reader without an address sends
    // none.
    EXPECT_EQ(server.Requests().size(), 3);
}

// --- The panel ---

class RSSPanel : public ::testing::Test
{
protected:
    // The feed is put in as if cached and RSSURL is left unset, so UpdateView works without a
    // server. The host window is shown because a child widget counts as visible only inside a
    // visible parent.
    void SetUp() override
    {
        Host.resize(700, 500);
        Panel = new app::TTarn2RSSFMXViewer(&Host);
        Panel->setGeometry(0, 0, 600, 400);
        Host.show();
        Inner = Panel->Inner();
        Inner->RSSXML = QString::fromUtf8(kRssFeed);
        // The limit is midnight of 14 December, so the item of that day at 8:00 still counts as
        // new.
        Inner->LastReadDate = platform::EncodeDate(2026, 12, 17) - 3;
    }

    // The item labels (x = 10) and the date labels (x = 0), in order.
    QStringList Texts(bool Dates)
    {
        QStringList texts;
        // Comparing with Dates picks one kind or the other: the left edge marks a date label. An
        // error label stands there as well, which is how the test of the failed fetch reads it
        // with Texts(true).
        for (QWidget* w : Inner->Controls())
            if (auto* label = dynamic_cast<app::TRSSLabel*>(w); label && (label->x() == 0) == Dates)
                texts.append(label->text());
        return texts;
    }

    QWidget Host;
    app::TTarn2RSSFMXViewer* Panel = nullptr;
    app::TTarn2RSSFMXViewerIn* Inner = nullptr;
};

TEST_F(RSSPanel, ShowsItemsByDayWithTheLastThreeDaysOnTheBand)
{
    Inner->UpdateView();
    ASSERT_TRUE(Inner->Header());
    EXPECT_EQ(Inner->Header()->text(), u"Wiadomości Serwis"_qs);
    EXPECT_EQ(
        Texts(false),
        (QStringList{u"Nowa wersja PIT-37"_qs, u"Także dziś"_qs, u"Moduł do pobrania"_qs, u"Dawno &lt;temu&gt;"_qs}));
    // Two items of the same day share one date label.
    EXPECT_EQ(Texts(true).size(), 3);
    ASSERT_TRUE(Inner->NewItemsBand());
    EXPECT_EQ(Inner->AktualnyLabelStart()->text(),
              platform::FormatDateTime(u"dddddd"_qs, platform::EncodeDate(2026, 12, 17)));
    // 14 December is three days back: on the band; 1 December is not.
    EXPECT_EQ(Inner->AktualnyLabelEnd()->text(), u"Moduł do pobrania"_qs);
    const QRect band = Inner->NewItemsBand()->geometry();
    EXPECT_LE(band.top(), Inner->AktualnyLabelStart()->y());
    EXPECT_GE(band.bottom() + 1, Inner->AktualnyLabelEnd()->geometry().bottom());

    // Module and script links are not clickable and get a grey bullet.
    std::vector<bool> clickable, filled;
    for (QWidget* w : Inner->Controls()) {
        if (auto* label = dynamic_cast<app::TRSSLabel*>(w); label && label->x() == 10)
            clickable.push_back(label->Clickable());
        if (auto* bullet = dynamic_cast<app::TRSSEllipse*>(w))
            filled.push_back(bullet->Filled());
    }
    EXPECT_EQ(clickable, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(filled, clickable);

    // With the clock a week on, nothing is new.
    Inner->LastReadDate = platform::EncodeDate(2026, 12, 24) - 3;
    // The limit has moved to 21 December and the newest item is of 17 December, so a second
    // UpdateView has to take the band away.
    Inner->UpdateView();
    EXPECT_FALSE(Inner->NewItemsBand());
}

TEST_F(RSSPanel, FoldingLeavesAGreyHeaderAndReportsTheChange)
{
    int changes = 0;
    Inner->OnActiveChange = [&] { ++changes; };
    Inner->UpdateView();
    QTest::mouseClick(Inner->FoldButton(), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Inner->Active());
    EXPECT_EQ(Inner->Header()->text(), u"Wiadomości ..."_qs);
    EXPECT_EQ(Inner->FoldButton()->text(), u"▼"_qs);
    EXPECT_TRUE(Inner->Controls().empty());
    EXPECT_FALSE(Inner->isVisible());

    // Unfolding with a cached feed shows the items again (no address: no fetch).
    QTest::mouseClick(Inner->FoldButton(), Qt::LeftButton);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(Inner->Active());
    EXPECT_EQ(Inner->Header()->text(), u"Wiadomości Serwis"_qs);
}

TEST_F(RSSPanel, AFailedFetchShowsAClickableErrorThatRetries)
{
    testsupport::LoopbackServer server(testsupport::LoopbackServer::Mode::Http);
    int calls = 0;
    server.SetHandler([&](const testsupport::Request&) {
        testsupport::Reply reply;
        // The first answer is one byte over the cap and fails, the second is the real feed, so the
        // retry has something to show.
        reply.body = ++calls == 1 ? QByteArray(app::kRSSMaxText + 1, 'x') : QByteArray(kRssFeed);
        return reply;
    });
    Inner->RSSXML.clear();
    Inner->RSSURL = server.Url(u"/feed"_qs);
    Inner->UpdateView();
    QStringList labels = Texts(true);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0], u"Plik wiadomości jest za duży."_qs);
    auto* error = dynamic_cast<app::TRSSLabel*>(Inner->Controls()[1]);
    ASSERT_TRUE(error && error->Clickable());
    QTest::mouseClick(error, Qt::LeftButton);
    // The click fetches before it returns, so the second call is already counted here.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Texts(false).size(), 4);

    // Silent errors show nothing at all.
    Inner->RSSXML.clear();
    // The cache is empty and the answer is again over the cap, so a header or a label could only
    // come from the failure.
    Inner->ErrorSilent = true;
    server.SetHandler([](const testsupport::Request&) {
        testsupport::Reply reply;
        reply.body = QByteArray(app::kRSSMaxText + 1, 'x');
        return reply;
    });
    Inner->UpdateView();
    EXPECT_FALSE(Inner->Header());
    EXPECT_TRUE(Inner->Controls().empty());
}

} // namespace
