#pragma once

#include <utility>

#include "generator_host.h"
#include "generator_settings.h"

// A host without a window: its live reads answer from a settings record fixed when it is made, nothing ever
// asks a run to stop, and there is no pane to hold. What is left to a subclass is where the lines go.
class TFixedSettingsHost : public TGeneratorHost {
public:
    explicit TFixedSettingsHost(TGeneratorSettings settings) : settings_(std::move(settings)) {}

    void HoldProgramPane() override {}
    void ReleaseProgramPane() override {}

    bool Var1Up() const override { return settings_.Var1Up; }
    bool Var2Up() const override { return settings_.Var2Up; }
    bool Boolean() const override { return settings_.Boolean; }
    bool Halvern() const override { return settings_.Halvern; }
    bool Vesmar() const override { return settings_.Vesmar; }
    bool Core14() const override { return settings_.Core14; }
    bool Core14e() const override { return settings_.Core14e; }
    bool Core16() const override { return settings_.Core16; }

    bool CloseRequested() const override { return false; }
    bool CancelRequested() const override { return false; }
    void ClearStopRequests() override {}

    const TGeneratorSettings& Settings() const { return settings_; }

private:
    TGeneratorSettings settings_;
};
