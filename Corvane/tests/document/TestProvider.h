#pragma once

#include "RenderCustomizationProviding.h"
#include "foundation/CorvaneError.h"

#include <vector>

// A customization provider that adds the article class "theme-test", or throws as a theme with
// a missing style sheet does; it records every context it is asked about.
class TestProvider final : public RenderCustomizationProviding {
public:
    explicit TestProvider(bool throws) : m_throws(throws) {}
    QString identifier() const override { return QStringLiteral("test.provider"); }
    QString displayName() const override { return QStringLiteral("Test"); }
    QCoro::Task<RenderCustomization> customization(RenderContext context) override {
        contexts.push_back(context);
        if (m_throws)
            throw CorvaneError(QStringLiteral("The theme's style sheet is missing."));
        co_return RenderCustomization(QStringLiteral("test.theme"), QStringLiteral(".from-provider{color:red}"),
                                      {QStringLiteral("theme-test")});
    }
    std::vector<RenderContext> contexts;

private:
    bool m_throws;
};
