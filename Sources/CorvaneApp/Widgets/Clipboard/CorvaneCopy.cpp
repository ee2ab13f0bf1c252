#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"

#include <QTextDocument>

#include "CorvaneApp/Widgets/Clipboard/RichTextWriter.hpp"
#include "MeetingStore/MarkdownCopy.hpp"

namespace corvane {

FormattedCopy FormattedCopy::fromMarkdown(std::string_view markdown) {
    FormattedCopy formatted;
    formatted.html = MarkdownCopy::htmlPage(markdown);
    // A line break after each list, so that the paragraph after it does not stick to its last item
    // in editors that read the RTF; the HTML keeps the page unchanged.
    std::string page = formatted.html;
    const std::string list = "</ul>";
    for (size_t at = page.find(list); at != std::string::npos; at = page.find(list, at + list.size() + 4))
        page.insert(at + list.size(), "<br>");
    QTextDocument document;
    document.setHtml(QString::fromStdString(page));
    formatted.rtf = richTextOf(document);
    return formatted;
}

ClipboardContents CorvaneCopy::contents(const std::string& text, const std::optional<Formatted>& formatted) {
    ClipboardContents contents;
    contents.text = text;
    if (formatted) {
        contents.html = formatted->html;
        contents.rtf = formatted->rtf;
    }
    return contents;
}

void CorvaneCopy::put(const std::string& text, const std::optional<Formatted>& formatted) {
    if (auto keeper = history_.lock()) {
        keeper->keepOwnCopy(text, formatted);
        return;
    }
    clipboard_.write(contents(text, formatted));
}

void CorvaneCopy::putConcealed(const std::string& text) {
    auto concealed = contents(text, std::nullopt);
    concealed.concealed = true;
    clipboard_.write(concealed);
}

}  // namespace corvane
