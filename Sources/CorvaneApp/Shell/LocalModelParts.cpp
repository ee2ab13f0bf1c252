/*
 * Reads the stored address once and builds the model client over it, on the caller's network
 * access or an owned one. The owned access and the address are declared before the client, which
 * needs both during construction.
 */
#include "CorvaneApp/Shell/LocalModelParts.hpp"

#include <QNetworkAccessManager>

#include "CorvaneApp/Settings/Pages/Voice/DictationVoiceLink.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"

namespace corvane {

LocalModelParts::LocalModelParts(QNetworkAccessManager& network, const DefaultsStore& settings)
    : address_(DictationVoiceLink::storedAddress(settings)),
      model_(std::make_unique<LocalModelServer>(network, address_)) {}

LocalModelParts::LocalModelParts(const DefaultsStore& settings)
    : ownNetwork_(std::make_unique<QNetworkAccessManager>()),
      address_(DictationVoiceLink::storedAddress(settings)),
      model_(std::make_unique<LocalModelServer>(*ownNetwork_, address_)) {}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
LocalModelParts::~LocalModelParts() = default;

}  // namespace corvane
