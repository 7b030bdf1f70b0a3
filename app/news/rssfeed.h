#pragma once

// The maker's news feed (RSS 2.0): a small XML reader of its own, the channel and its
// items, the feed's dates, the HTML page of the feed and the fetch. No widgets here:
// the panel that shows a channel lives with the windows.

#include "platform/runtime/datetime.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace app {

// The feed reader's limits: a longer text is read only up to the cap, and elements
// nested deeper than the cap keep their whole text as their value.
inline constexpr qsizetype kRSSMaxText = 2 * 1024 * 1024;
inline constexpr int kRSSMaxDepth = 256;

class TTarn2RSSXMLParser;

// One element of the feed. Nodes hold positions into the one text the parser keeps;
// a node's text (GetXML) runs from after its start tag to its closing tag, or to the
// end of the text when it has none.
class TTarn2RSSXMLNode
{
public:
    QString GetName() const { return FName; }
    QString GetValue() const;
    QString GetXML() const;
    // The names from the root down, joined by "/".
    QString GetFullName() const;
    bool IsUTF8() const { return FIsUTF8; }

    int ChildCount() const { return static_cast<int>(FChildNodes.size()); }
    TTarn2RSSXMLNode* Child(int Index) const { return FChildNodes[static_cast<size_t>(Index)]; }
    TTarn2RSSXMLNode* Parent() const { return FParentNode; }

    // The child cursor: GetChildNode raises "Przekroczenie zakresu child nodes" outside
    // the children.
    TTarn2RSSXMLNode* GetChildNode() const;
    bool FirstChildNode();
    void ResetChildNode() { FCursor = 0; }
    bool NextChildNode();

private:
    friend class TTarn2RSSXMLParser;

    TTarn2RSSXMLParser* FOwner = nullptr;
    TTarn2RSSXMLNode* FParentNode = nullptr;
    QString FName;
    // The value: either a piece of the text (FValueStart, FValueLength) or none (-1).
    qsizetype FValueStart = -1;
    qsizetype FValueLength = 0;
    qsizetype FXMLStart = 0;
    qsizetype FXMLEnd = 0;
    std::vector<TTarn2RSSXMLNode*> FChildNodes;
    int FCursor = 0;
    bool FIsUTF8 = false;
};

// The reader: one root node named "root" that takes the whole text. Tags are found by
// "<" and ">" alone: comments, CDATA and character entities get no special treatment,
// attributes are not kept, and a self-closing element (its name ends in "/") takes
// the rest of its parent's text. The tree is built without recursion.
class TTarn2RSSXMLParser
{
public:
    TTarn2RSSXMLParser();
    ~TTarn2RSSXMLParser();
    TTarn2RSSXMLParser(const TTarn2RSSXMLParser&) = delete;
    TTarn2RSSXMLParser& operator=(const TTarn2RSSXMLParser&) = delete;

    void SetXML(const QString& Text);
    QString GetXML() const { return FText; }
    TTarn2RSSXMLNode* Root() { return FRoot; }
    // Depth first over Parent's children in order: a child named Name (case-insensitive
    // when IgnoreCase) is the result, else its own children are searched; null when none.
    TTarn2RSSXMLNode* FindNode(TTarn2RSSXMLNode* Parent, const QString& Name, bool IgnoreCase = true) const;
    const QString& Text() const { return FText; }
    int NodeCount() const { return static_cast<int>(FNodes.size()); }

private:
    TTarn2RSSXMLNode* NewNode(TTarn2RSSXMLNode* Parent, const QString& Name);
    void Parse();

    QString FText;
    std::vector<std::unique_ptr<TTarn2RSSXMLNode>> FNodes;
    TTarn2RSSXMLNode* FRoot = nullptr;
};

// An RFC 822 date ("Thu, 17 Dec 2026 10:05:00 +0100"): words split at runs of blanks,
// commas and colons; day, month (English short name), year (from 1001), hour (1..24),
// minute and second (1..60); a value out of range counts as 0, the weekday and the zone
// are ignored. 0 when day, month or year is 0. Hours, minutes and seconds are added as
// a length of time, so hour 24 or minute 60 run on into the next day or hour.
platform::TDateTime RSSDateToDateTime(const QString& Text);

// One element of the feed in its two forms: plain (the element's value and the values
// of all its descendants, depth first) and markup (its inner text).
struct TRSSText
{
    QString Plain;
    QString Markup;
};

class TTarn2RSSItem
{
public:
    explicit TTarn2RSSItem(TTarn2RSSXMLNode* Node);

    QString GetTitle() const { return FAsText ? FTitle.Markup : FTitle.Plain; }
    QString GetDescription() const { return FAsText ? FDescription.Markup : FDescription.Plain; }
    QString GetLink() const { return FLink.Plain; }
    QString GetPubDateText() const { return FPubDate; }
    // Parsed on first use.
    platform::TDateTime GetPubDate() const;
    // The MD5 digest (upper-case hexadecimal) of the pubDate text, the plain
    // description, title and link, joined without separators, as UTF-8.
    QString ID() const;
    void SetAsText(bool Value) { FAsText = Value; }
    bool AsText() const { return FAsText; }

private:
    TRSSText FTitle;
    TRSSText FDescription;
    TRSSText FLink;
    QString FPubDate;
    mutable platform::TDateTime FPubDateValue = 0;
    mutable bool FPubDateParsed = false;
    bool FAsText = false;
};

class TTarn2RSSChannel
{
public:
    // Parses the feed: the first element named "channel" and its items; without one
    // the channel stays empty.
    void SetXML(const QString& Text);

    QString Title() const { return Pick(FTitle); }
    QString Description() const { return Pick(FDescription); }
    QString Link() const { return Pick(FLink); }
    QString Language() const { return Pick(FLanguage); }
    QString Copyright() const { return Pick(FCopyright); }
    QString PubDateText() const { return FPubDate; }
    platform::TDateTime PubDate() const { return RSSDateToDateTime(FPubDate); }
    bool HasChannel() const { return FHasChannel; }

    int ItemsCount() const { return static_cast<int>(FItems.size()); }
    // The item, with the channel's AsText switch copied into it.
    TTarn2RSSItem& GetItems(int Index);

    // On: titles and descriptions in their markup form.
    bool AsText = false;

    // The feed as an HTML page; items of days after LastDate are the newest. Every
    // text and attribute is escaped; only http and https links become anchors.
    QString MakeHTML(platform::TDateTime LastDate);

private:
    QString Pick(const TRSSText& Text) const { return AsText ? Text.Markup : Text.Plain; }

    TRSSText FTitle;
    TRSSText FDescription;
    TRSSText FLink;
    TRSSText FLanguage;
    TRSSText FCopyright;
    QString FPubDate;
    bool FHasChannel = false;
    std::vector<TTarn2RSSItem> FItems;
};

// A link to a form-module file (".q_p", ".q3p", ".q3m"): shown, never opened.
bool IsRSSModuleLink(const QString& Link);
// A link the panel may open: http or https with a host, and no module file.
bool IsRSSOpenableLink(const QString& Link);

// The fetch of the feed.
class TTarn2RSSReader
{
public:
    QString RSSUrl;
    QString ErrorMessage;
    // GETs RSSUrl with a client made from the packed internet settings (TLS for an
    // https address); the bytes as Windows-1250 text, or as UTF-8 when the text
    // declares encoding="utf-8". A failure (also a feed above the size cap) leaves its
    // message in ErrorMessage and gives an empty text. Nothing without an address.
    QString ReadRSSXML(const QString& InternetSettings);
};

} // namespace app
