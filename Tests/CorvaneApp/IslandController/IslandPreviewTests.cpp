#include <gtest/gtest.h>

#include <QGraphicsProxyWidget>

#include "CorvaneApp/IslandController/IslandPreview.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// The open picture is drawn at its own size whenever it fits the space offered, and scaled by
// exactly offered ÷ panel width when it does not.
TEST(IslandPreviewTests, OpenPictureIsScaledOnlyWhenItDoesNotFit) {
    test::ensureApplication();
    struct Case {
        const char* name;
        double panelWidth;
        int offered;
        double scale;
    };
    const Case cases[] = {
        {"narrowest width, exactly offered", 460, 460, 1.0}, {"narrowest width, more offered", 460, 600, 1.0},
        {"widest width, exactly offered", 760, 760, 1.0},    {"widest width, half offered", 760, 380, 0.5},
        {"640 in a 520 column", 640, 520, 520.0 / 640.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IslandPreview::Parts parts;
        const double width = c.panelWidth;
        parts.measures = [width] {
            ExpandedIslandScreen screen;
            screen.panelWidth = width;
            return screen;
        };
        IslandPreview preview(std::move(parts));
        preview.resize(c.offered, 500);
        preview.refresh();
        EXPECT_DOUBLE_EQ(preview.openWidth(), c.panelWidth);
        EXPECT_DOUBLE_EQ(preview.scale(), c.scale);
        EXPECT_DOUBLE_EQ(preview.openProxy()->scale(), c.scale);
        // The picture's own width is the panel's, side insets included; the view inside keeps 12 a side.
        EXPECT_EQ(preview.openProxy()->widget()->width(), int(c.panelWidth));
        EXPECT_EQ(preview.expanded()->width(), int(c.panelWidth) - 24);
    }
}

}  // namespace
}  // namespace corvane
