#pragma once

// The memo's text in the edit-control contract's form. A Qt text document keeps one
// character between lines (a paragraph or line separator); the contract joins lines
// by CR LF, so every line break counts two there. These functions convert the text
// and the offsets both ways; Raw is the document's raw text (QTextDocument::toRawText,
// which keeps U+00A0 as it is, unlike toPlainText).

#include <QString>

namespace editor {

// A line break of the document's raw text: U+2029, U+2028 or LF.
bool IsMemoLineBreak(QChar C);
// The raw text with every line break as CR LF.
QString MemoTextToDesign(const QString& Raw);
// The contract's text for the document: CR LF, a lone CR and a lone LF each become
// one LF (QTextCursor::insertText makes a paragraph of each).
QString DesignTextToMemo(const QString& Text);
// The document position Pos (0..length) as a contract offset.
int MemoToDesignOffset(const QString& Raw, int Pos);
// The contract offset as a document position: an offset between CR and LF stands
// before the break, one beyond the end at the end, a negative one at 0.
int DesignToMemoOffset(const QString& Raw, int Offset);

} // namespace editor
