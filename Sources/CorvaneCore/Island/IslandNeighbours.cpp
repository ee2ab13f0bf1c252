#include "Island/IslandNeighbours.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string CallNotesPanel::notesLater() { return l10n::tr("Call saved, notes later"); }
std::string CallNotesPanel::tooLittleSaid() { return l10n::tr("Not enough was said for notes"); }

}  // namespace corvane
