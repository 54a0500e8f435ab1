#include "app/Preview.h"

#include <algorithm>
#include <memory>

#include "app/Commands.h"
#include "convert/Conversion.h"

namespace tagloom {
namespace {

// A stretch of another document's paragraphs, numbered from 1 again. Character positions stay
// those of the whole document, which is all a run asks of them.
class ParagraphWindow : public WordDocument {
public:
    ParagraphWindow(std::shared_ptr<const WordDocument> document, std::int64_t offset,
                    std::int64_t count)
        : document_(std::move(document)), offset_(offset), count_(count) {}

    std::int64_t paragraphCount() const override { return count_; }
    std::int64_t characterCount() const override { return document_->characterCount(); }
    const std::string& paragraphStyle(std::int64_t p) const override {
        return document_->paragraphStyle(p + offset_);
    }
    CharRange paragraphBounds(std::int64_t p) const override {
        return document_->paragraphBounds(p + offset_);
    }
    std::string rangeText(std::int64_t start, std::int64_t end) const override {
        return document_->rangeText(start, end);
    }
    std::string paragraphText(std::int64_t p) const override {
        return document_->paragraphText(p + offset_);
    }
    ListInfo listInfo(std::int64_t p) const override { return document_->listInfo(p + offset_); }
    std::span<const FormatRun> formatRuns(std::int64_t p) const override {
        return document_->formatRuns(p + offset_);
    }
    std::span<const FootnoteRef> footnotes(std::int64_t p) const override {
        return document_->footnotes(p + offset_);
    }
    std::span<const HyperlinkSpan> hyperlinks(std::int64_t p) const override {
        return document_->hyperlinks(p + offset_);
    }

private:
    std::shared_ptr<const WordDocument> document_;
    std::int64_t offset_;
    std::int64_t count_;
};

}  // namespace

PreviewResult PreviewParagraphs(const MainState& state, std::int64_t first, std::int64_t count) {
    PreviewResult result;
    const std::int64_t total = state.document ? state.document->paragraphCount() : 0;
    result.first = std::clamp<std::int64_t>(first, 1, std::max<std::int64_t>(total, 1));
    result.last = std::min(total, result.first + std::max<std::int64_t>(count, 0) - 1);
    if (result.last < result.first) return result;

    // Only what a run reads: never a copy of the document or of its style list.
    ConversionInput input = ConversionInputOf(state);
    input.frame = {};
    input.paragraphCount = result.last - result.first + 1;
    input.document =
        std::make_shared<ParagraphWindow>(state.document, result.first - 1, input.paragraphCount);
    SilentReporter silent;
    const RunResult run = Convert(input, silent, result.output);
    if (run.outcome != RunOutcome::Written) {
        result.error = run.error;
        result.output.clear();
    }
    return result;
}

}  // namespace tagloom
