#pragma once
// The records of a data set in file order, each one record line without its
// leading number.
// The class name is the interface's own, spelling included: the models and the
// data files' callers name it so; keep it, do not "correct" it.

#include <string>
#include <vector>

namespace btframework {

class BTDataRipository : public std::vector<std::string> {
public:
    // Removes the records at the given indices, largest first so that earlier
    // removals do not shift later ones. Indices outside the list, and repeats
    // of an index, remove nothing.
    void remove(std::vector<unsigned int> indices);
};

} // namespace btframework
