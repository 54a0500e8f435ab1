// libFuzzer target for the rule-set readers: any input loads in one of the two forms or fails
// with a RuleFileError that leaves the rule set alone; what loads converts to the other form
// and back without losing a value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/RuleFile.h"
#include "rules/RuleToml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tagloom::RuleSet rules;
    rules.txtRootElement = "untouched";
    const std::string before = tagloom::FormatRuleToml(rules);
    try {
        tagloom::ParseRules(bytes, "fuzz", rules);
    } catch (const tagloom::RuleFileError&) {
        if (tagloom::FormatRuleToml(rules) != before) __builtin_trap();  // changed by a failure
        return 0;
    }
    const tagloom::RuleSet content = tagloom::ReadRuleFileContent(bytes, "fuzz");
    const std::string toml = tagloom::FormatRuleToml(content);
    if (tagloom::FormatRuleToml(tagloom::ReadRuleFileContent(toml, "fuzz.toml")) != toml) {
        __builtin_trap();  // the writer's TOML does not read back as itself
    }
    try {
        const std::string rul =
            tagloom::RuleFileBytes(content, tagloom::RuleFileForm::Rul, "fuzz.rul");
        const tagloom::RuleSet back = tagloom::ReadRuleFileContent(rul, "fuzz.rul");
        if (tagloom::FormatRuleToml(back) != toml) __builtin_trap();  // a value lost in a .rul
    } catch (const tagloom::RuleFileError&) {
        // A text with a line break has no place in a ".rul"; refusing it is the answer.
    }
    return 0;
}
