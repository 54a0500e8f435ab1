// A document that answers every question from another one, except whether a paragraph is alike
// to the one before: never, so a run converts each paragraph on its own. Tests derive from it
// to change the answer they are about.
#pragma once

#include <memory>
#include <utility>

#include "source/WordDocument.h"

namespace tagloom::testing {

class ForwardingDocument : public WordDocument {
public:
    explicit ForwardingDocument(std::shared_ptr<const WordDocument> document)
        : document_(std::move(document)) {}

    std::int64_t paragraphCount() const override { return document_->paragraphCount(); }
    std::int64_t characterCount() const override { return document_->characterCount(); }
    const std::string& paragraphStyle(std::int64_t p) const override {
        return document_->paragraphStyle(p);
    }
    CharRange paragraphBounds(std::int64_t p) const override {
        return document_->paragraphBounds(p);
    }
    std::string rangeText(std::int64_t start, std::int64_t end) const override {
        return document_->rangeText(start, end);
    }
    std::string paragraphText(std::int64_t p) const override { return document_->paragraphText(p); }
    ListInfo listInfo(std::int64_t p) const override { return document_->listInfo(p); }
    std::span<const FormatRun> formatRuns(std::int64_t p) const override {
        return document_->formatRuns(p);
    }
    std::span<const FootnoteRef> footnotes(std::int64_t p) const override {
        return document_->footnotes(p);
    }
    std::span<const HyperlinkSpan> hyperlinks(std::int64_t p) const override {
        return document_->hyperlinks(p);
    }
    std::span<const std::string> warnings() const override { return document_->warnings(); }

private:
    std::shared_ptr<const WordDocument> document_;
};

}  // namespace tagloom::testing
