// Texts of the undo history kept as differences: every text reads back exactly as it
// was given, whichever way it changed, however long the chain behind it, with its
// step's text at hand or not; and a small change costs what changed.
#include "app/main/undotext.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <random>
#include <vector>

namespace {

using app::TUndoText;

QString Lines(int Count, const QString& Ending = QStringLiteral("\r\n"))
{
    QString text;
    for (int i = 0; i < Count; ++i)
        text += QStringLiteral("P_%1=\"wartość %1\"").arg(i) + Ending;
    return text;
}

QString Replaced(QString Text, const QString& From, const QString& To)
{
    return Text.replace(From, To);
}

TEST(UndoText, EveryChangeReadsBackExactly)
{
    const QString base = Lines(40);
    struct Row
    {
        const char* Name;
        QString Base;
        QString Text;
        bool Difference; // small enough to be kept as a difference
    };
    const Row rows[] = {
        {"the same text", base, base, true},
        {"one value changed", base, Replaced(base, QStringLiteral("wartość 7\""), QStringLiteral("inna 7\"")), true},
        {"a value grows", base, Replaced(base, QStringLiteral("wartość 9\""), QStringLiteral("wartość 9 i więcej\"")),
         true},
        {"a line inserted in the middle", base, Replaced(base, QStringLiteral("P_20="), QStringLiteral("NOWE=1\r\nP_20=")),
         true},
        {"a line inserted first", base, QStringLiteral("NOWE=1\r\n") + base, true},
        {"a line added last", base, base + QStringLiteral("NOWE=1\r\n"), true},
        {"a line removed", base, Replaced(base, QStringLiteral("P_3=\"wartość 3\"\r\n"), QString()), true},
        {"lines added and removed far apart", base,
         Replaced(Replaced(Replaced(base, QStringLiteral("P_2=\"wartość 2\"\r\n"), QString()), QStringLiteral("P_30="),
                           QStringLiteral("A=1\r\nB=2\r\nP_30=")),
                  QStringLiteral("wartość 15"), QStringLiteral("x")),
         true},
        {"the last line without its ending", base + QStringLiteral("Alias=a,Date=1"),
         base + QStringLiteral("Alias=a,Date=2"), true},
        {"an ending taken away", base, base.chopped(2), true},
        {"line feeds only", Lines(40, QStringLiteral("\n")),
         Replaced(Lines(40, QStringLiteral("\n")), QStringLiteral("P_5="), QStringLiteral("Q_5=")), true},
        {"from nothing", QString(), base, false},
        {"to nothing", base, QString(), false},
        {"a text of one line", QStringLiteral("Data=1,Alias=a"), QStringLiteral("Data=2,Alias=a"), false},
        {"every line changed", base, Replaced(base, QStringLiteral("wartość"), QStringLiteral("W")), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TUndoText before(row.Base);
        const TUndoText after = TUndoText::Against(before, row.Text);
        EXPECT_EQ(after.Text(), row.Text);
        EXPECT_EQ(after.IsDifference(), row.Difference);
        after.Cool();
        EXPECT_EQ(after.Text(), row.Text) << "built again from the text before";
        EXPECT_EQ(before.Text(), row.Base);
    }
}

// A history of random edits (values changed, lines gained and lost, lines moved far)
// reads back step by step with nothing kept at hand, in any order.
TEST(UndoText, ALongChainOfRandomChangesReadsBackEveryStep)
{
    std::mt19937 random(20261218);
    QStringList lines = Lines(300).split(QStringLiteral("\r\n"));
    std::vector<QString> expected;
    std::vector<TUndoText> steps;
    const auto text = [&lines] { return lines.join(QStringLiteral("\r\n")); };
    expected.push_back(text());
    steps.emplace_back(expected.back());
    for (int step = 1; step < 600; ++step) {
        const int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const int at = int(random() % uint32_t(lines.size()));
            switch (random() % 6) {
            case 0:
                lines.insert(at, QStringLiteral("N_%1=%2").arg(step).arg(e));
                break;
            case 1:
                if (lines.size() > 2)
                    lines.removeAt(at);
                break;
            case 2: {
                const int to = int(random() % uint32_t(lines.size()));
                lines.move(at, to);
                break;
            }
            default:
                lines[at] += QString::number(step);
                break;
            }
        }
        expected.push_back(text());
        steps.push_back(TUndoText::Against(steps.back(), expected.back()));
        // Only the newest step is at hand, as in the history.
        steps[steps.size() - 2].Cool();
    }
    steps.back().Cool();
    int wholes = 0;
    for (size_t i = steps.size(); i-- > 0;) {
        ASSERT_EQ(steps[i].Text(), expected[i]) << "step " << i;
        wholes += steps[i].IsDifference() ? 0 : 1;
    }
    EXPECT_GT(wholes, 1) << "a long chain starts again from a whole text";
    EXPECT_LT(wholes, 100) << "most steps are differences";
}

TEST(UndoText, AOneLineChangeCostsAboutTheLine)
{
    const QString base = Lines(2000);
    TUndoText text(base);
    EXPECT_GE(text.OwnBytes(), base.size() * 2);
    QString current = base;
    qsizetype bytes = 0;
    const int steps = 1000;
    for (int i = 0; i < steps; ++i) {
        const QString field = QStringLiteral("wartość %1\"").arg(i * 7 % 2000);
        current.replace(field, QStringLiteral("zmiana %1 %2\"").arg(i * 7 % 2000).arg(i));
        text = TUndoText::Against(text, current);
        bytes += text.OwnBytes();
    }
    EXPECT_EQ(text.Text(), current);
    // A line of this text is about 50 bytes; a step costs its change, a bookkeeping of
    // its own and its share of the whole texts the chain starts again from, not the
    // document's 100 KB.
    EXPECT_LT(bytes / steps, 600);
}

} // namespace
