#pragma once
// One stored phrase as the phrase editor lists it.

#include <string>

namespace btframework {

struct PhraseInfo {
    int seq = 0;        // PHRASE.SEQ
    std::string phrase; // PHRASE.PHRASE
};

} // namespace btframework
