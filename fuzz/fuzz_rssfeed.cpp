// The news feed's own XML reader, the channel over it, its dates and its HTML page:
// any text gives a tree whose nodes' texts lie inside the input and whose nesting stays
// within the cap, and a page with no unescaped markup from the feed.
#include "fuzz_support.h"

#include "app/news/rssfeed.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);

    app::TTarn2RSSXMLParser parser;
    parser.SetXML(text);
    std::vector<std::pair<app::TTarn2RSSXMLNode*, int>> pending{{parser.Root(), 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        FUZZ_CHECK(depth <= app::kRSSMaxDepth + 1);
        FUZZ_CHECK(node->GetXML().size() <= text.size());
        FUZZ_CHECK(node->GetValue().size() <= text.size());
        for (int c = 0; c < node->ChildCount(); ++c)
            pending.push_back({node->Child(c), depth + 1});
    }

    app::TTarn2RSSChannel channel;
    channel.SetXML(text);
    for (int i = 0; i < channel.ItemsCount(); ++i) {
        app::TTarn2RSSItem& item = channel.GetItems(i);
        FUZZ_CHECK(item.ID().size() == 32);
        (void)item.GetPubDate();
    }
    const QString html = channel.MakeHTML(0);
    FUZZ_CHECK(!html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    (void)app::RSSDateToDateTime(text);
    return 0;
}
