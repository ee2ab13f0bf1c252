#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"

namespace corvane::LiveLook {

QColor faint() { return {125, 134, 149}; }
QColor over() { return {90, 99, 114}; }
QColor cardText() { return {170, 178, 191}; }
QColor card() { return {21, 22, 27}; }
QColor quietButton() { return {31, 32, 35}; }
QColor pill() { return {36, 38, 44}; }
QColor openText() { return {169, 208, 250}; }
QColor liveText() { return {196, 178, 252}; }
QColor hearing() { return {154, 163, 178}; }
QColor windowText() { return {217, 204, 253}; }
QColor windowTextOnLight() { return {109, 40, 217}; }

}  // namespace corvane::LiveLook
