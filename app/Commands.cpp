#include "app/Commands.h"

#include "convert/Template.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "source/Analysis.h"
#include "source/DocumentOpener.h"
#include "source/SourceError.h"

namespace tagloom {

void AnalyseSourceFile(MainState& state, const std::string& path, RunReporter& reporter) {
    std::shared_ptr<const WordDocument> document = OpenDocument(path);
    AnalyseDocument(state, std::move(document), path, reporter);
}

RuleFileForm LoadRulesAndTemplate(MainState& state, const std::string& path,
                                  RunReporter& reporter) {
    const RuleFileForm form = LoadRuleFile(path, state.rules);
    if (state.rules.txtTemplate.empty()) {
        ClearTemplate(state);
    } else {
        ReadTemplate(state, reporter);
    }
    return form;
}

void PrepareHtmlConversion(MainState& state, RunReporter& reporter) {
    state.txtTarget = HtmlTarget(state.txtTarget, state.txtSource);
    ApplyHtmlRules(state.rules);
    state.rules.txtTemplate = (state.programDirectory / kHtmlTemplateName).string();
    ReadTemplate(state, reporter);
}

}  // namespace tagloom
