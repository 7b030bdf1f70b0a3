/*
 * Downloads an RSS feed, parses it with a small tolerant parser, and renders its items as HTML
 * grouped by day. ReadRSSXML fetches the bytes under a size cap and decodes them; the channel's
 * SetXML runs the parser over the text, finds the channel element and copies its fields and items;
 * MakeHTML then walks the items. Parser nodes refer to the parser's text by offset, while the
 * channel and its items hold their own strings and outlive it. Dates are kept as text and read
 * when first asked for, with 0 standing for an unreadable one.
 */
#include "app/news/rssfeed.h"

#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QUrl>

namespace app {

namespace {

// Counts control characters such as tab and line feed as blanks, but not the no-break space
// U+00A0.
bool RssIsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QString RssEscape(const QString& Text)
{
    return Text.toHtmlEscaped();
}

// A buffer that refuses to grow past the cap: the client's write fails and the
// transfer stops there.
class TRssCappedBuffer : public QBuffer
{
public:
    // Lets ReadRSSXML tell a feed that is too big from other transfer errors.
    bool Overflowed = false;

protected:
    qint64 writeData(const char* Data, qint64 Length) override
    {
        if (size() + Length > kRSSMaxText) {
            Overflowed = true;
            return -1;
        }
        return QBuffer::writeData(Data, Length);
    }
};

} // namespace

// --- Nodes -------------------------------------------------------------------------------------

QString TTarn2RSSXMLNode::GetValue() const
{
    // A negative start means that no value was found. Offsets are valid only while the parser
    // lives and until its next SetXML.
    if (FValueStart < 0)
        return QString();
    return FOwner->Text().mid(FValueStart, FValueLength);
}

QString TTarn2RSSXMLNode::GetXML() const
{
    return FOwner->Text().mid(FXMLStart, FXMLEnd - FXMLStart);
}

QString TTarn2RSSXMLNode::GetFullName() const
{
    QString name = FName;
    // Walks up to the root, so a channel inside rss gives "root/rss/channel".
    for (const TTarn2RSSXMLNode* p = FParentNode; p; p = p->FParentNode)
        name = p->FName + QLatin1Char('/') + name;
    return name;
}

TTarn2RSSXMLNode* TTarn2RSSXMLNode::GetChildNode() const
{
    // FirstChildNode sets the cursor to 0 even without children, so this test also catches a
    // caller who ignored its false.
    if (FCursor < 0 || FCursor >= ChildCount())
        throw platform::Exception(QStringLiteral("Przekroczenie zakresu child nodes"));
    return FChildNodes[static_cast<size_t>(FCursor)];
}

bool TTarn2RSSXMLNode::FirstChildNode()
{
    FCursor = 0;
    return !FChildNodes.empty();
}

bool TTarn2RSSXMLNode::NextChildNode()
{
    // At the last child the cursor stays where it is, so GetChildNode still answers that child.
    if (FCursor + 1 >= ChildCount())
        return false;
    ++FCursor;
    return true;
}

// --- Parser ------------------------------------------------------------------------------------

TTarn2RSSXMLParser::TTarn2RSSXMLParser() = default;
TTarn2RSSXMLParser::~TTarn2RSSXMLParser() = default;

// FNodes owns the nodes; the parent and child links are plain pointers. They stay valid while the
// vector grows, because it moves the unique_ptr and not the node.
TTarn2RSSXMLNode* TTarn2RSSXMLParser::NewNode(TTarn2RSSXMLNode* Parent, const QString& Name)
{
    auto node = std::make_unique<TTarn2RSSXMLNode>();
    node->FOwner = this;
    node->FParentNode = Parent;
    node->FName = Name;
    TTarn2RSSXMLNode* raw = node.get();
    FNodes.push_back(std::move(node));
    if (Parent)
        Parent->FChildNodes.push_back(raw);
    return raw;
}

void TTarn2RSSXMLParser::SetXML(const QString& Text)
{
    // Destroys the nodes of the earlier text, so pointers to them must not be kept across this
    // call.
    FNodes.clear();
    FText = Text.size() > kRSSMaxText ? Text.left(kRSSMaxText) : Text;
    FRoot = NewNode(nullptr, QStringLiteral("root"));
    FRoot->FXMLStart = 0;
    FRoot->FXMLEnd = FText.size();
    Parse();
}

// Each node reads its text from after its start tag: text before a tag becomes its
// value (or an unnamed child once it has children), a tag opens a child that reads on
// from there, and its own closing tag ends it. A child that never closes takes the
// rest of the text, and so do its parents. One frame per open element, on a list
// rather than the call stack, so a feed of many unclosed tags cannot exhaust it.
void TTarn2RSSXMLParser::Parse()
{
    struct Frame
    {
        TTarn2RSSXMLNode* Node;
        // Position in the text from which the node reads on.
        qsizetype A;
        int Depth;
        // Set at the depth limit: when the node ends, its raw contents become its value.
        bool Capped;
    };
    const QString& t = FText;
    const qsizetype e = t.size();
    std::vector<Frame> stack;
    stack.push_back({FRoot, 0, 0, false});

    // Ends the top node at End and lets its parent read on after the first ">" that
    // follows.
    auto finish = [&](qsizetype End) {
        Frame& f = stack.back();
        f.Node->FXMLEnd = End;
        if (f.Capped) {
            f.Node->FValueStart = f.Node->FXMLStart;
            f.Node->FValueLength = End - f.Node->FXMLStart;
        }
        stack.pop_back();
        if (!stack.empty()) {
            // In "<a>xy</a>z" the closing tag starts at 5 and its ">" is at 8, so the parent reads
            // on from 9. With no ">" left, the parent is sent to the end of the text and finishes
            // on its next turn.
            const qsizetype gt = End < e ? t.indexOf(QLatin1Char('>'), End) : -1;
            stack.back().A = gt < 0 ? e : gt + 1;
        }
    };

    while (!stack.empty()) {
        // This reference dangles once the stack grows or shrinks, so a branch that changes the
        // stack must end the turn without using it again.
        Frame& f = stack.back();
        TTarn2RSSXMLNode* n = f.Node;
        // Fewer than two characters cannot hold a tag, so the node ends with the text.
        if (f.A + 1 >= e) {
            finish(e);
            continue;
        }
        const qsizetype i = t.indexOf(QLatin1Char('<'), f.A);
        if (i < 0) {
            // The value starts right after the start tag, not at the present position, so it
            // includes the markup of children already read.
            n->FValueStart = n->FXMLStart;
            n->FValueLength = e - n->FXMLStart;
            finish(e);
            continue;
        }
        // Only a run of two or more characters is taken as text, and a run of blanks is dropped.
        if (i - f.A >= 2) {
            bool blank = true;
            for (qsizetype k = f.A; k < i && blank; ++k)
                blank = RssIsBlank(t[k]);
            if (!blank) {
                if (n->FChildNodes.empty()) {
                    n->FValueStart = f.A;
                    n->FValueLength = i - f.A;
                } else {
                    TTarn2RSSXMLNode* text = NewNode(n, QString());
                    text->FValueStart = text->FXMLStart = f.A;
                    text->FValueLength = i - f.A;
                    text->FXMLEnd = i;
                }
            }
            // Stops at the "<", so the next turn finds no text before it and goes on to the tag.
            f.A = i;
            continue;
        }
        const qsizetype j = t.indexOf(QLatin1Char('>'), i + 1);
        if (j < 0) {
            // A "<" that never closes ends the node; what it read stays.
            finish(e);
            continue;
        }
        const QString tag = t.mid(i + 1, j - i - 1);
        if (tag.startsWith(QLatin1Char('?'))) {
            if (tag.toUpper().contains(QStringLiteral("\"UTF-8\"")))
                n->FIsUTF8 = true;
            f.A = j + 1;
            continue;
        }
        // The name ends at the first blank, which cuts the attributes off: item id="1" gives item.
        qsizetype blankAt = 0;
        while (blankAt < tag.size() && !RssIsBlank(tag[blankAt]))
            ++blankAt;
        const QString name = tag.left(blankAt);
        // This node's own closing tag, compared without regard to case: /ITEM ends item.
        if (name.size() == n->FName.size() + 1 && name.startsWith(QLatin1Char('/'))
            && QStringView(name).mid(1).compare(n->FName, Qt::CaseInsensitive) == 0) {
            finish(i);
            continue;
        }
        if (f.Depth >= kRSSMaxDepth) {
            // Too deep: the rest up to this node's own closing tag is its value.
            f.Capped = true;
            f.A = j + 1;
            continue;
        }
        TTarn2RSSXMLNode* child = NewNode(n, name);
        child->FXMLStart = j + 1;
        // Provisional: finish sets the real end.
        child->FXMLEnd = e;
        const int depth = f.Depth + 1;
        stack.push_back({child, j + 1, depth, false});
    }
}

TTarn2RSSXMLNode* TTarn2RSSXMLParser::FindNode(TTarn2RSSXMLNode* Parent, const QString& Name, bool IgnoreCase) const
{
    if (!Parent)
        return nullptr;
    const Qt::CaseSensitivity cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Depth first, children in order: a pending list in reverse order.
    std::vector<TTarn2RSSXMLNode*> pending(Parent->FChildNodes.rbegin(), Parent->FChildNodes.rend());
    // The first match in document order wins, and Parent itself is not tested.
    while (!pending.empty()) {
        TTarn2RSSXMLNode* node = pending.back();
        pending.pop_back();
        if (node->FName.compare(Name, cs) == 0)
            return node;
        pending.insert(pending.end(), node->FChildNodes.rbegin(), node->FChildNodes.rend());
    }
    return nullptr;
}

// --- Dates -------------------------------------------------------------------------------------

platform::TDateTime RSSDateToDateTime(const QString& Text)
{
    // "Mon, 07 Jan 2002 10:30:00 GMT" splits into Mon, 07, Jan, 2002, 10, 30, 00 and GMT, and the
    // parts are taken by index: day 1, month 2, year 3, time from 4. Without the weekday the
    // indexes shift and the result is 0. The zone is not read, so the time is taken as written.
    QStringList words;
    QString word;
    for (const QChar c : Text) {
        if (RssIsBlank(c) || c == QLatin1Char(',') || c == QLatin1Char(':')) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);

    // A part that is missing, not a number or out of range gives 0. For the day and the year that
    // rejects the date; for a part of the time it simply counts as zero.
    auto number = [&](int Index, int Low, int High) {
        if (Index >= words.size())
            return 0;
        bool ok = false;
        const int value = words[Index].toInt(&ok);
        return ok && value >= Low && value <= High ? value : 0;
    };
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 0;
    if (words.size() > 2)
        for (int m = 0; m < 12; ++m)
            if (words[2].compare(QLatin1String(kMonths[m]), Qt::CaseInsensitive) == 0)
                month = m + 1;
    const int day = number(1, 1, 31);
    const int year = number(3, 1001, 9999);
    if (day == 0 || month == 0 || year == 0)
        return 0;
    platform::TDateTime date = 0;
    if (!platform::TryEncodeDate(year, month, day, date))
        return 0;
    // 10:30:00 gives 37800 seconds, which is 0.4375 of a day. Hour 24 is accepted, and 24:00:00
    // lands on the next day's midnight.
    const int seconds = number(4, 1, 24) * 3600 + number(5, 1, 60) * 60 + number(6, 1, 60);
    return date + seconds / 86400.0;
}

// --- Items and channel -------------------------------------------------------------------------

namespace {

TRSSText RssTextOf(TTarn2RSSXMLNode* Node)
{
    TRSSText text;
    text.Markup = Node->GetXML();
    // Joins the values in document order without recursion: a node's own value first, then its
    // children's, pushed in reverse so that the first comes out first.
    std::vector<TTarn2RSSXMLNode*> pending{Node};
    while (!pending.empty()) {
        TTarn2RSSXMLNode* node = pending.back();
        pending.pop_back();
        text.Plain += node->GetValue();
        for (int c = node->ChildCount() - 1; c >= 0; --c)
            pending.push_back(node->Child(c));
    }
    return text;
}

} // namespace

// Copies its texts out of the nodes, because the parser is a local of the channel's SetXML. Only
// direct children are read, and when a name repeats, the last one counts.
TTarn2RSSItem::TTarn2RSSItem(TTarn2RSSXMLNode* Node)
{
    for (int c = 0; c < Node->ChildCount(); ++c) {
        TTarn2RSSXMLNode* child = Node->Child(c);
        const QString name = child->GetName().toLower();
        if (name == QLatin1String("description"))
            FDescription = RssTextOf(child);
        else if (name == QLatin1String("title"))
            FTitle = RssTextOf(child);
        else if (name == QLatin1String("link"))
            FLink = RssTextOf(child);
        else if (name == QLatin1String("pubdate"))
            FPubDate = child->GetValue();
    }
}

platform::TDateTime TTarn2RSSItem::GetPubDate() const
{
    // The flag is needed because 0 is also the answer for an unreadable date; testing the value
    // would parse such a date at each call.
    if (!FPubDateParsed) {
        FPubDateValue = RSSDateToDateTime(FPubDate);
        FPubDateParsed = true;
    }
    return FPubDateValue;
}

QString TTarn2RSSItem::ID() const
{
    // The ID is the MD5 of four texts in this order, as 32 upper-case hex digits. Changing the
    // order or any of the texts gives the item another ID.
    const QString joined = FPubDate + FDescription.Plain + FTitle.Plain + FLink.Plain;
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Starts from a newly made channel, so nothing of an earlier feed remains, and text without a
// channel element leaves it that way. The element is found at any depth, but only its direct
// children are read.
void TTarn2RSSChannel::SetXML(const QString& Text)
{
    *this = TTarn2RSSChannel{};
    TTarn2RSSXMLParser parser;
    parser.SetXML(Text);
    TTarn2RSSXMLNode* channel = parser.FindNode(parser.Root(), QStringLiteral("channel"), true);
    if (!channel)
        return;
    FHasChannel = true;
    for (int c = 0; c < channel->ChildCount(); ++c) {
        TTarn2RSSXMLNode* child = channel->Child(c);
        const QString name = child->GetName().toLower();
        if (name == QLatin1String("item"))
            FItems.emplace_back(child);
        else if (name == QLatin1String("copyright"))
            FCopyright = RssTextOf(child);
        else if (name == QLatin1String("description"))
            FDescription = RssTextOf(child);
        else if (name == QLatin1String("link"))
            FLink = RssTextOf(child);
        else if (name == QLatin1String("language"))
            FLanguage = RssTextOf(child);
        else if (name == QLatin1String("title"))
            FTitle = RssTextOf(child);
        else if (name == QLatin1String("pubdate"))
            FPubDate = child->GetValue();
    }
}

TTarn2RSSItem& TTarn2RSSChannel::GetItems(int Index)
{
    // at() throws for an index outside the list; a negative one becomes a huge size_t and throws
    // too. AsText is handed over at each access, so a change to it reaches an item when it is next
    // fetched.
    TTarn2RSSItem& item = FItems.at(static_cast<size_t>(Index));
    item.SetAsText(AsText);
    return item;
}

bool IsRSSModuleLink(const QString& Link)
{
    // Tests the path alone, so "news/a.q3m?v=2" still counts as a module link. Without a path the
    // whole link is tested.
    const QString path = QUrl(Link).path().toLower();
    const QString name = path.isEmpty() ? Link.toLower() : path;
    return name.endsWith(QLatin1String(".q_p")) || name.endsWith(QLatin1String(".q3p"))
        || name.endsWith(QLatin1String(".q3m"));
}

bool IsRSSOpenableLink(const QString& Link)
{
    if (Link.trimmed().isEmpty() || IsRSSModuleLink(Link))
        return false;
    const QUrl url(Link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QString TTarn2RSSChannel::MakeHTML(platform::TDateTime LastDate)
{
    QString html = QStringLiteral("<h2>Wiadomości: ") + RssEscape(Title()) + QStringLiteral("</h2>");
    if (PubDate() > LastDate)
        html += QStringLiteral("<h3>Najnowsze</h3>");
    bool listOpen = false;
    bool olderShown = false;
    bool first = true;
    platform::TDateTime previousDay = 0;
    for (int i = 0; i < ItemsCount(); ++i) {
        TTarn2RSSItem& item = GetItems(i);
        const platform::TDateTime day = platform::DateOf(item.GetPubDate());
        // The first flag is needed because an item without a readable date has day 0, which is
        // also the starting value of previousDay.
        if (first || day != previousDay) {
            if (listOpen)
                html += QStringLiteral("</ul>");
            // Comes once, before the first day group that is not later than LastDate. Items are
            // taken in feed order and not sorted, so the split relies on a feed that runs from
            // newest to oldest.
            if (!olderShown && day <= LastDate) {
                html += QStringLiteral("<hr/><h2>poprzednie:</h2>");
                olderShown = true;
            }
            html += QStringLiteral("<h3>z dnia: ")
                + RssEscape(platform::FormatDateTime(QStringLiteral("dddddddd"), day)) + QStringLiteral("</h3><ul>");
            listOpen = true;
            previousDay = day;
            first = false;
        }
        html += QStringLiteral("<li>") + RssEscape(item.GetDescription());
        const QString link = item.GetLink().trimmed();
        if (IsRSSOpenableLink(link))
            html += QStringLiteral("<a href=\"") + RssEscape(link)
                + QStringLiteral("\">&nbsp;&nbsp;&gt;&gt;&nbsp;Więcej</a>");
        html += QStringLiteral("</li>");
    }
    if (listOpen)
        html += QStringLiteral("</ul>");
    return html;
}

// --- Fetch -------------------------------------------------------------------------------------

QString TTarn2RSSReader::ReadRSSXML(const QString& InternetSettings)
{
    ErrorMessage.clear();
    if (RSSUrl.isEmpty())
        return QString();
    TRssCappedBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        const bool ssl = RSSUrl.toUpper().contains(QStringLiteral("HTTPS:"));
        std::unique_ptr<core::TMainElHTTPSClient> client =
            core::TTarn2LIBInternetSettings::CreateHTTPClientFromSettings(InternetSettings, ssl);
        client->Get(RSSUrl, buffer);
    } catch (const platform::Exception& e) {
        // A refused write can surface as a transfer error, so the flag takes precedence over the
        // exception's own message.
        ErrorMessage = buffer.Overflowed ? QStringLiteral("Plik wiadomości jest za duży.") : e.Message();
        return QString();
    }
    // Covers a transfer that returned without throwing after a refused write.
    if (buffer.Overflowed) {
        ErrorMessage = QStringLiteral("Plik wiadomości jest za duży.");
        return QString();
    }
    const QByteArray bytes = buffer.data();
    // The encoding declaration is plain ASCII, which Windows-1250 decodes alike, so it can be read
    // from this first pass. If it names utf-8 in double quotes, the original bytes are decoded
    // again; otherwise the first pass stands.
    QString text = platform::DecodeCp1250(bytes);
    if (text.toLower().contains(QStringLiteral("encoding=\"utf-8\"")))
        text = platform::Utf8ToText(bytes);
    return text;
}

} // namespace app
