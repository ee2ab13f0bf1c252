#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesCredential.hpp"

#include <libsecret/secret.h>

namespace corvane {

namespace {

// Items are matched by their two attributes whatever schema stored them, so one stored with
// secret-tool is found.
const SecretSchema& credentialSchema() {
    static const SecretSchema schema = {"com.corvane.app.NotesService",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return schema;
}

}  // namespace

std::optional<std::string> OnlineNotesCredential::lookUp() {
    GError* error = nullptr;
    const std::string app(application);
    const std::string use(purpose);
    gchar* secret = secret_password_lookup_sync(&credentialSchema(), nullptr, &error, "application", app.c_str(),
                                                "purpose", use.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace corvane
