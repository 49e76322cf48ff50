// An ordered, growable list of strings.
#pragma once

#include <string>
#include <vector>

namespace framework {

class StringList {
public:
    void Add(std::string text) { items_.push_back(std::move(text)); }
    void Clear() { items_.clear(); }
    size_t Count() const { return items_.size(); }
    // Checked access: an index of Count() or more throws std::out_of_range. The reference, like
    // the iterators below, can be invalidated by the next Add or Clear.
    const std::string& operator[](size_t index) const { return items_.at(index); }

    std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
    std::vector<std::string>::const_iterator end() const { return items_.end(); }

private:
    std::vector<std::string> items_;
};

}  // namespace framework
