// The attribute editor's fields and rules without a window: filling, the dynamic boxes, Ok.
#pragma once

#include <array>
#include <string>

#include "rules/RuleSet.h"

namespace tagloom {

// What the editor's window shows for one row. The window is hidden between uses, not
// destroyed, so the dynamic boxes keep the state they showed last; filling depends on it.
class AttributeEditor {
public:
    static constexpr int kSlots = StyleRule::kSlots;

    // Fills the fields from a row. A dynamic box that changes state on the way has the
    // effect of a click: turned on, it empties and hides its value box; turned off, it shows
    // it again. A box that keeps its state leaves the filled value (a hidden one keeps it).
    void fill(const StyleRule& row);

    // The click on dynamic box `slot` (1..5) that leaves it `on`.
    void setDynamic(int slot, bool on);

    // Writes the fields back into the row exactly as shown (a hidden value box gives its
    // text) and rebuilds its summary text.
    void ok(StyleRule& row) const;

    std::string& name(int slot) { return names_.at(index(slot)); }
    std::string& value(int slot) { return values_.at(index(slot)); }
    const std::string& name(int slot) const { return names_.at(index(slot)); }
    const std::string& value(int slot) const { return values_.at(index(slot)); }
    bool dynamic(int slot) const { return dynamic_.at(index(slot)); }
    bool valueVisible(int slot) const { return !dynamic(slot); }
    std::string& child() { return child_; }
    const std::string& child() const { return child_; }
    bool noText() const { return noText_; }
    void setNoText(bool on) { noText_ = on; }

private:
    static std::size_t index(int slot) { return static_cast<std::size_t>(slot - 1); }

    std::array<std::string, kSlots> names_;
    std::array<std::string, kSlots> values_;
    std::array<bool, kSlots> dynamic_{};
    std::string child_;
    bool noText_ = false;
};

}  // namespace tagloom
