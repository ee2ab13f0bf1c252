#include "IslandKit/Motion/ReduceMotion.hpp"

// GLib names a struct field "signals", which Qt's keyword macro would rewrite.
#undef signals
#include <gio/gio.h>

namespace corvane {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "enable-animations";

// g_settings_new aborts the process on a schema that is not installed, so look first.
bool schemaHasKey() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return false;
    const bool has = g_settings_schema_has_key(schema, kKey);
    g_settings_schema_unref(schema);
    return has;
}

}  // namespace

ReduceMotion::ReduceMotion(QObject* parent) : QObject(parent) {
    if (!schemaHasKey()) return;
    GSettings* settings = g_settings_new(kSchema);
    settings_ = settings;
    auto onChanged = +[](GSettings*, gchar*, gpointer self) { static_cast<ReduceMotion*>(self)->reread(); };
    handler_ = g_signal_connect(settings, "changed::enable-animations", G_CALLBACK(onChanged), this);
    reduce_ = !g_settings_get_boolean(settings, kKey);
}

ReduceMotion::~ReduceMotion() {
    if (!settings_) return;
    g_signal_handler_disconnect(settings_, handler_);
    g_object_unref(settings_);
}

void ReduceMotion::reread() {
    const bool reduce = !g_settings_get_boolean(static_cast<GSettings*>(settings_), kKey);
    if (reduce == reduce_) return;
    reduce_ = reduce;
    emit changed(reduce_);
}

}  // namespace corvane

#include "moc_ReduceMotion.cpp"
