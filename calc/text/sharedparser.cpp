/*
 * Keeps one lazily made formula parser for the main thread.
 */
#include "calc/text/sharedparser.h"

#include "core/formula/formulaparse.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/diagnostics.h"

#include <memory>

namespace calc {

namespace {

// The static pointer owns the parser, and both functions below reach it only through here.
std::unique_ptr<core::TTarn2LIBFormulaParse>& SharedParser()
{
    static std::unique_ptr<core::TTarn2LIBFormulaParse> parser;
    return parser;
}

} // namespace

core::TTarn2LIBFormulaParse& GetSharedFormulaParser()
{
    platform::CheckMainThread("GetSharedFormulaParser");
    auto& parser = SharedParser();
    if (!parser) {
        // The separators are set only on creation, so a user who changes them changes them for
        // later users too.
        parser = std::make_unique<core::TTarn2LIBFormulaParse>();
        parser->FS().DecimalSeparator = QChar(interfaces::kInternalDecimalSeparator);
        parser->FS().ThousandSeparator = QChar(interfaces::kInternalThousandSeparator);
    }
    return *parser;
}

void FreeSharedFormulaParser()
{
    platform::CheckMainThread("FreeSharedFormulaParser");
    // References handed out earlier dangle after this.
    SharedParser().reset();
}

} // namespace calc
