#include "model/older/vocabulary.h"

namespace model {

// The classes of the vocabulary that exist, each listed once; start-up registers
// them under their element names.
std::vector<TVKD2BasicClass> VocabularyClasses()
{
    return {};
}

} // namespace model
