/*
 * Puts up one non-blocking message box that offers to keep a mark, and writes the mark file from
 * the box's click handler once the keep button is chosen. A file-wide guarded pointer to the box
 * is the only state; both the refusal of a second question and the test accessor read it.
 */
#include "CorvaneApp/Diagnostics/UsageCounts/OwnerMarkQuestion.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"
#include "UsageCounts/OwnerMark.hpp"

namespace corvane {

namespace {

QPointer<QMessageBox> gShown;

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool OwnerMarkQuestion::ask(const std::string& mark, const std::filesystem::path& ownerFile, bool sendsCounts) {
    // The box deletes itself on closing, which nulls the guarded pointer, so the next question
    // needs no reset here.
    if (gShown) return false;
    const auto valid = OwnerMark::valid(mark);
    if (!valid) return false;
    const auto current = OwnerMark::valid(readWholeFile(ownerFile).value_or(""));
    const auto question = OwnerMark::question(*valid, current, sendsCounts);

    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    box->setText(qt(question.title));
    box->setInformativeText(qt(question.message));
    QPushButton* keep = question.keep ? box->addButton(qt(*question.keep), QMessageBox::AcceptRole) : nullptr;
    QPushButton* done = box->addButton(qt(question.done), QMessageBox::RejectRole);
    box->setDefaultButton(keep ? keep : done);
    // Escape and closing the window count as this button, which writes nothing.
    box->setEscapeButton(done);
    // The handler copies the path and the mark because it runs after this call has returned.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [keep, ownerFile, mark = *valid](QAbstractButton* chosen) {
        if (!keep || chosen != keep) return;
        if (tryWriteFileAtomically(ownerFile, mark + "\n"))
            Log::app().notice("owner mark: kept");
        else
            Log::app().notice("owner mark: could not be written");
    });
    gShown = box;
    box->show();
    box->raise();
    box->activateWindow();
    return true;
}

QMessageBox* OwnerMarkQuestion::current() { return gShown.data(); }

}  // namespace corvane
