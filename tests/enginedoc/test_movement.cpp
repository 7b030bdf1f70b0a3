#include "builtdocument.h"

#include <algorithm>
#include <map>

namespace {

using namespace enginedoctest;

QString MovedFrames(std::initializer_list<std::pair<int, int>> framesAndParams)
{
    QString line = QStringLiteral("@1/0 RysujTekstyWPolach wys=40");
    for (const auto& [n, param] : framesAndParams)
        line += QStringLiteral(" | %1 100 300 100 500 1 10 %2 0").arg(n).arg(param);
    return line + u'\n';
}

// The same frames drawn on the second page.
QString FramesOnPageTwo(std::initializer_list<int> numbers)
{
    QString line = QStringLiteral("@2/0 RysujTekstyWPolach wys=40");
    for (const int n : numbers)
        line += QStringLiteral(" | %1 100 300 100 500 1 10 0 0").arg(n);
    return line + u'\n';
}

class MovementOrder : public BuiltDocument
{
protected:
    // Movement index of each field named, 0 for none; a tab stop marked by "*".
    std::map<QString, QString> Order(const QStringList& symbols)
    {
        std::map<QString, QString> order;
        for (const QString& s : symbols) {
            TTecla3Field* f = Field(s);
            if (f)
                order[s] = QString::number(f->GetKolPorIndex()) + (f->GetTabStop() ? QStringLiteral("*") : QString());
        }
        return order;
    }
    static std::map<QString, QString> Expected(std::initializer_list<std::pair<const char*, const char*>> items)
    {
        std::map<QString, QString> order;
        for (const auto& [s, o] : items)
            order[QString::fromLatin1(s)] = QString::fromLatin1(o);
        return order;
    }
};

TEST_F(MovementOrder, TheModulesQueueOrdersTheFields)
{
    Build(QStringLiteral("65 = H:3\\r\\n1\\r\\n2\n") + MovedFrames({{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Order({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}),
              Expected({{"3", "1*"}, {"1", "2*"}, {"2", "3*"}}));
    EXPECT_EQ(doc->KolejkaPoruszania(), (std::vector<uint16_t>{3, 1, 2}));
}

TEST_F(MovementOrder, FieldsOutsideTheQueueKeepTheirPlaceWithoutATabStop)
{
    // 2 is not queued; 4 is hidden, 5 cannot be edited; 6 is not queued but its
    // sub-field 7 is.
    Build(QStringLiteral("65 = H:1\\r\\n3\\r\\n7\\r\\n4\\r\\n5\n"
                         "@1/4 PrzegladajNumeryPol | 5 0 \"-5\"\n"
                         "81 = H:6=7\n")
          + MovedFrames({{1, 0}, {2, 0}, {3, 0}, {4, 4}, {5, 0}, {6, 0}}));
    EXPECT_EQ(Order({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                     QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}),
              Expected({{"1", "1*"}, {"2", "2"}, {"3", "3*"}, {"4", "0"}, {"5", "0"}, {"6", "4*"}, {"7", "5*"}}));
}

TEST_F(MovementOrder, WithoutAQueueTheFieldsGoInNumberOrder)
{
    Build(MovedFrames({{20, 0}, {3, 0}, {100, 0}}));
    EXPECT_EQ(doc->KolejkaPoruszania(), (std::vector<uint16_t>{3, 20, 100}));
    EXPECT_EQ(Order({QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("100")}),
              Expected({{"3", "1*"}, {"20", "2*"}, {"100", "3*"}}));
}

TEST_F(MovementOrder, SubFieldsAreEnteredRightAfterTheirFieldUnlessQueuedLater)
{
    // The queue's numbers are compared as texts: "100" stands before "12". A sub-field
    // named by the queue is entered with its field when its number sorts before the
    // field's, and waits for its own place in the queue otherwise.
    struct TCase
    {
        const char* script;
        std::map<QString, QString> order;
    } cases[] = {
        {"82 = 1\n65 = H:12\\r\\n50\\r\\n100\n81 = H:12=13\\r\\n12=100\n",
         Expected({{"12", "1*"}, {"13", "2*"}, {"100", "3*"}, {"50", "4*"}})},
        {"82 = 1\n65 = H:100\\r\\n50\\r\\n12\n81 = H:100=101\\r\\n100=12\n",
         Expected({{"100", "1*"}, {"101", "2*"}, {"50", "3*"}, {"12", "4*"}})},
        // Without the automatic entry the queue alone orders them; a sub-field outside
        // the queue keeps its place.
        {"82 = 0\n65 = H:12\\r\\n50\\r\\n100\n81 = H:12=13\\r\\n12=100\n",
         Expected({{"12", "1*"}, {"13", "2"}, {"50", "3*"}, {"100", "4*"}})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.script);
        const bool large = QByteArray(c.script).contains("H:100");
        Build(QString::fromLatin1(c.script) + (large ? MovedFrames({{100, 0}, {50, 0}}) : MovedFrames({{12, 0}, {50, 0}})));
        QStringList symbols;
        for (const auto& entry : c.order)
            symbols << entry.first;
        EXPECT_EQ(Order(symbols), c.order);
    }
}

TEST_F(MovementOrder, AliasesOfAQueuedFieldFollowIt)
{
    // Field 12 has two aliases of itself as sub-fields: they share its number, so they
    // are entered with it and numbered after it.
    Build(QStringLiteral("82 = 1\n65 = H:12\\r\\n20\n81 = H:12=12\\r\\n12=12\n") + MovedFrames({{12, 0}, {20, 0}}));
    EXPECT_EQ(Order({QStringLiteral("12"), QStringLiteral("12~1"), QStringLiteral("12~2"), QStringLiteral("20")}),
              Expected({{"12", "1*"}, {"12~1", "2*"}, {"12~2", "3*"}, {"20", "4*"}}));
}

TEST_F(MovementOrder, AFieldDrawnInTwoFramesIsNumberedOnce)
{
    // Field 12 is drawn on both pages; the numbering walks on to the next object of
    // the same number and ends (ctest's time limit catches a walk that does not).
    struct TCase
    {
        const char* script;
        std::initializer_list<int> first;
        std::initializer_list<int> second;
    } cases[] = {
        {"82 = 1\n65 = H:12\\r\\n50\n81 = H:12=13\n", {12, 50}, {12}},
        {"65 = H:12\\r\\n50\\r\\n12\\r\\n60\n", {12, 50, 60}, {12}},
        {"65 = H:12\\r\\n50\\r\\n12\\r\\n60\n", {12, 50, 12, 60}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.script);
        QString frames = QStringLiteral("@1/0 RysujTekstyWPolach wys=40");
        for (const int n : c.first)
            frames += QStringLiteral(" | %1 100 300 100 500 1 10 0 0").arg(n);
        frames += u'\n';
        if (c.second.size())
            frames += FramesOnPageTwo(c.second);
        Build(QString::fromLatin1(c.script) + frames);
        // Every movable field object has its own index, dense from 1.
        std::vector<int32_t> indexes;
        for (int32_t i = 0; i < doc->FieldCount(); ++i)
            if (TTecla3Field* f = doc->Field(i); f && f->GetKolPorIndex() != 0)
                indexes.push_back(f->GetKolPorIndex());
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        ASSERT_FALSE(indexes.empty());
        EXPECT_EQ(indexes.front(), 1);
        EXPECT_EQ(indexes.back(), int32_t(indexes.size()));
        EXPECT_TRUE(Field(QStringLiteral("12"))->GetTabStop());
        EXPECT_EQ(Field(QStringLiteral("12"))->GetKolPorIndex(), 1);
    }
}

} // namespace
