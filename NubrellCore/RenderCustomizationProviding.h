#pragma once

#include "RenderContext.h"
#include "RenderCustomization.h"

#include <QCoroTask>
#include <QString>

// A provider of page customizations (the theme provider). Held by std::shared_ptr.
class RenderCustomizationProviding {
public:
    virtual ~RenderCustomizationProviding() = default;
    virtual QString identifier() const = 0;
    virtual QString displayName() const = 0;
    // May throw a CorvaneError.
    virtual QCoro::Task<RenderCustomization> customization(RenderContext context) = 0;
};
