/*
 * Holds the steps that the batch mode and the windows both run on MainState: analysing a document
 * into the active one, loading a rule set with its template, setting up the automatic HTML rules,
 * and building and running a conversion. ConversionInputOf reads the document, counts, rules and
 * template frame that analysis and rule loading leave in state, so a conversion comes after both.
 */
#include "app/Commands.h"

#include "base/MessageText.h"
#include "convert/Template.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "source/Analysis.h"
#include "source/DocumentOpener.h"
#include "source/SourceError.h"

namespace tagloom {

void AnalyseDocument(MainState& state, std::shared_ptr<const WordDocument> document,
                     const std::string& path, RunReporter& reporter) {
    // CountStyles runs before state is touched, so if it throws, the earlier analysis stays.
    // FillRuleRows must follow the assignment of UsedStyles, which it reads.
    reporter.status("please wait, checking doc ...");
    StyleCensus census = CountStyles(*document, reporter);
    state.txtSource = path;
    state.document = std::move(document);
    state.ParagraphCount = census.ParagraphCount;
    state.UsedStyles = std::move(census.UsedStyles);
    FillRuleRows(state.rules, state.UsedStyles);
    reporter.status(
        AnalysisStatusText(census.characterCount, state.ParagraphCount, state.UsedStyleCount()));
    reporter.progressValue(0);
}

void AnalyseSourceFile(MainState& state, const std::string& path, RunReporter& reporter) {
    // OpenDocument may throw SourceError here, before state is changed.
    std::shared_ptr<const WordDocument> document = OpenDocument(path);
    AnalyseDocument(state, std::move(document), path, reporter);
}

RuleFileForm LoadRulesAndTemplate(MainState& state, const std::string& path, RunReporter& reporter,
                                  bool* templateRead) {
    const RuleFileForm form = LoadRuleFile(path, state.rules);
    // A rule set naming no template clears the frame and counts as read, so templateRead is false
    // only for a named template that fails.
    if (state.rules.txtTemplate.empty()) {
        ClearTemplate(state.templateFrame);
        if (templateRead) *templateRead = true;
        return form;
    }
    const bool read = ReadTemplate(state.rules, state.templateFrame, reporter);
    if (templateRead) *templateRead = read;
    return form;
}

bool PrepareHtmlConversion(MainState& state, RunReporter& reporter) {
    // The target is settled before ApplyHtmlRules and the template path is set after it, so the
    // program directory's HTML template is read whatever the rules hold.
    state.txtTarget = HtmlTarget(state.txtTarget, state.txtSource);
    ApplyHtmlRules(state.rules);
    state.rules.txtTemplate = (state.programDirectory / kHtmlTemplateName).string();
    return ReadTemplate(state.rules, state.templateFrame, reporter);
}

FallbackRule HtmlFallbackRule() {
    return [](std::string_view styleName) -> std::optional<StyleRule> {
        return HtmlRuleForStyle(styleName);
    };
}

ConversionInput ConversionInputOf(const MainState& state, FallbackRule fallback) {
    ConversionInput input;
    input.document = state.document;
    input.paragraphCount = state.ParagraphCount;
    input.sourcePath = state.txtSource;
    input.rules = state.rules;
    input.frame = state.templateFrame;
    input.fallbackRule = std::move(fallback);
    // Only the exact value 1 loads the entity table.
    if (state.rules.chkUml == 1)
        input.entities = LoadEntityTable(state.programDirectory / kCharTableFile);
    return input;
}

RunResult ConvertActiveDocument(const MainState& state, RunReporter& reporter,
                                FallbackRule fallback) {
    return ConvertToFile(ConversionInputOf(state, std::move(fallback)), state.txtTarget, reporter);
}

RunResult ConvertClick(const MainState& state, RunReporter& reporter) {
    // An empty target stops here with NoTarget, and no conversion runs.
    if (state.txtTarget.empty()) {
        reporter.message("select target-file first!");
        return {RunOutcome::NoTarget, "no target file chosen", 0};
    }
    return ConvertActiveDocument(state, reporter);
}

}  // namespace tagloom
