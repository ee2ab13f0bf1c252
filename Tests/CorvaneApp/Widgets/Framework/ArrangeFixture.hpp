/*
 * Gives widget tests a settings store in a temporary folder, the models that read it, a registry
 * built over both, and makers of drag payloads. Each registry() call builds a new widget list over
 * the same store and models, so what one view writes is there for the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <memory>

#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// The thirteen built-in widgets over a private settings file, with the shared models they read.
class ArrangeFixture : public ::testing::Test {
protected:
    // The order of these members matters: the store takes its path from the folder and the models
    // take the store, so each is constructed after what it needs and destroyed before it.
    TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
    FirstStepsModel firstSteps{defaults};
    KeyMapTips tips{defaults};
    SystemControlsModel controls{defaults};

    WidgetRegistry registry() {
        BuiltinWidgetModels models;
        models.defaults = &defaults;
        models.firstSteps = &firstSteps;
        models.keyMapTips = &tips;
        models.controls = &controls;
        return WidgetRegistry(makeBuiltinWidgets(models), defaults);
    }

    static std::unique_ptr<QMimeData> payload(const char* type, const std::string& value) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(type), QByteArray::fromStdString(value));
        return data;
    }
    static std::unique_ptr<QMimeData> text(const QString& value) {
        auto data = std::make_unique<QMimeData>();
        data->setText(value);
        return data;
    }
};

}  // namespace corvane::test
