#include "app/Commands.h"

#include "base/MessageText.h"
#include "convert/Template.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "source/Analysis.h"
#include "source/DocumentOpener.h"
#include "source/SourceError.h"

namespace tagloom {

void AnalyseSourceFile(MainState& state, const std::string& path, RunReporter& reporter) {
    std::shared_ptr<const WordDocument> document = OpenDocument(path);
    for (const std::string& warning : document->warnings()) {
        reporter.message(PrintableText(path) + ": " + warning);
    }
    AnalyseDocument(state, std::move(document), path, reporter);
}

RuleFileForm LoadRulesAndTemplate(MainState& state, const std::string& path, RunReporter& reporter,
                                  bool* templateRead) {
    const RuleFileForm form = LoadRuleFile(path, state.rules);
    if (state.rules.txtTemplate.empty()) {
        ClearTemplate(state);
        if (templateRead) *templateRead = true;
        return form;
    }
    const bool read = ReadTemplate(state, reporter);
    if (templateRead) *templateRead = read;
    return form;
}

bool PrepareHtmlConversion(MainState& state, RunReporter& reporter) {
    state.txtTarget = HtmlTarget(state.txtTarget, state.txtSource);
    ApplyHtmlRules(state.rules);
    state.rules.txtTemplate = (state.programDirectory / kHtmlTemplateName).string();
    return ReadTemplate(state, reporter);
}

}  // namespace tagloom
