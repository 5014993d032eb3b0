/*
 * Checks two set-up functions that act on state of the whole process: an environment variable and
 * Qt's logging categories. The fixture puts the variable back after its test, while the logging
 * change stays in force.
 */
#include "web/WebEngineSetup.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// The variable as it was before the test, put back after it.
class AccessibilityVariable : public testing::Test {
protected:
    void SetUp() override {
        // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
        // is needed to restore the right one.
        m_wasSet = qEnvironmentVariableIsSet(kName);
        m_value = qgetenv(kName);
    }
    void TearDown() override {
        if (m_wasSet)
            qputenv(kName, m_value);
        else
            qunsetenv(kName);
    }
    static constexpr const char *kName = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";

private:
    bool m_wasSet = false;
    QByteArray m_value;
};

TEST_F(AccessibilityVariable, IsTurnedOnUnlessTheUserChose) {
    struct Case {
        std::optional<QByteArray> before;
        QByteArray after;
    };
    // Being set is what counts, not the value: unset becomes "1", while "0" and the empty value
    // stay as they are.
    for (const Case &c : {Case{std::nullopt, "1"}, Case{QByteArray("0"), "0"}, Case{QByteArray(""), ""}}) {
        if (c.before)
            qputenv(kName, *c.before);
        else
            qunsetenv(kName);
        Platform::enableWebEngineAccessibility();
        EXPECT_TRUE(qEnvironmentVariableIsSet(kName));
        EXPECT_EQ(qgetenv(kName), c.after) << (c.before ? c.before->constData() : "(unset)");
    }
}

TEST(WebEngineLogging, StartUpReportIsOffWarningsStayOn) {
    Platform::quietWebEngineLogging();
    const QLoggingCategory context("qt.webenginecontext");
    EXPECT_FALSE(context.isInfoEnabled());
    EXPECT_TRUE(context.isWarningEnabled());
}

} // namespace
