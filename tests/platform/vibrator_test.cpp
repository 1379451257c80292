// The vibrator LED and force-feedback backends against folders laid out by
// the test as the kernel lays out the real ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/linux/force_feedback_vibrator.h"
#include "platform/linux/led_vibrator.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

struct Led {
  const char* name;
  const char* trigger;  // the trigger attribute's text; nullptr: no attribute
};

// Makes one folder per LED and a trigger file where the row has text for it. A failed ASSERT ends
// this helper but not the test that called it.
void Lay(const QTemporaryDir& dir, const std::vector<Led>& leds) {
  for (const Led& led : leds) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf8(led.name)));
    if (!led.trigger) continue;
    QFile file(dir.filePath(QString::fromUtf8(led.name) + QStringLiteral("/trigger")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(led.trigger);
  }
}

// Trimming drops a trailing newline, so a check does not depend on one being written. The marker
// tells a missing attribute from an empty one.
QByteArray Attribute(const QString& led, const char* name) {
  QFile file(led + QLatin1Char('/') + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("<absent>");
}

struct ChoiceRow {
  const char* name;
  std::vector<Led> leds;
  const char* chosen;  // nullptr: none
};

class LedChoice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(LedChoice, PicksTheFirstVibratorWithTheTransientTrigger) {
  QTemporaryDir dir;
  Lay(dir, GetParam().leds);
  LedVibrator vibrator(dir.path());
  if (GetParam().chosen) {
    EXPECT_TRUE(vibrator.Available());
    EXPECT_EQ(vibrator.LedPath(), dir.filePath(QString::fromUtf8(GetParam().chosen)));
  } else {
    EXPECT_FALSE(vibrator.Available());
    EXPECT_TRUE(vibrator.LedPath().isEmpty());
  }
}

// The last part of the name, split at colons, decides: "pm8xxx:vibrator" counts and
// "vibrator:green:status" does not. Brackets mark the trigger now in use, so "[transient]" still
// counts as offered, but "transient-x" is another word.
INSTANTIATE_TEST_SUITE_P(
    LedVibrator, LedChoice,
    ::testing::Values(
        ChoiceRow{"Vibrator", {{"vibrator", "[none] timer transient"}}, "vibrator"},
        ChoiceRow{
            "DeviceAndFunction", {{"pm8xxx:vibrator", "[none] transient"}}, "pm8xxx:vibrator"},
        ChoiceRow{"ColourAndFunction",
                  {{"haptic:white:vibrator", "none [transient]"}},
                  "haptic:white:vibrator"},
        ChoiceRow{"OtherLedsSkipped",
                  {{"input0::capslock", "[none] transient"},
                   {"red:status", "[none] transient"},
                   {"vibrator", "[none] transient"}},
                  "vibrator"},
        ChoiceRow{"WithoutTransientTrigger", {{"vibrator", "[none] timer heartbeat"}}, nullptr},
        ChoiceRow{"TransientAsPartOfAnotherName", {{"vibrator", "[none] transient-x"}}, nullptr},
        ChoiceRow{"NoTriggerAttribute", {{"vibrator", nullptr}}, nullptr},
        ChoiceRow{"VibratorOnlyInTheDeviceName",
                  {{"vibrator:green:status", "[none] transient"}},
                  nullptr},
        ChoiceRow{"NoLeds", {}, nullptr}),
    ::zelkova::testing::RowName());

// Looking for LEDs in a folder that does not exist must end in an ordinary "not available".
TEST(LedVibrator, MissingFolderMeansNoVibrator) {
  EXPECT_FALSE(LedVibrator(QStringLiteral("/nonexistent/leds")).Available());
}

// On a real LED the duration, state and activate attributes appear once the transient trigger is
// selected, so the trigger has to be written first. Plain files keep just their final content,
// which is what these checks read.
TEST(LedVibrator, BuzzSelectsTheTriggerThenArmsItForTheLength) {
  QTemporaryDir dir;
  Lay(dir, {{"vibrator", "[none] timer transient"}});
  LedVibrator vibrator(dir.path());
  ASSERT_TRUE(vibrator.Available());
  vibrator.Vibrate(300);
  const QString led = vibrator.LedPath();
  EXPECT_EQ(Attribute(led, "trigger"), "transient");
  EXPECT_EQ(Attribute(led, "duration"), "300");
  EXPECT_EQ(Attribute(led, "state"), "1");
  EXPECT_EQ(Attribute(led, "activate"), "1");
}

// Choosing the trigger again would replace the file's text with "transient", as in the test above.
// The untouched text shows that this write was skipped, while the buzz still went ahead.
TEST(LedVibrator, TriggerAlreadyChosenIsLeftAlone) {
  QTemporaryDir dir;
  Lay(dir, {{"vibrator", "none [transient]"}});
  LedVibrator vibrator(dir.path());
  vibrator.Vibrate(300);
  EXPECT_EQ(Attribute(vibrator.LedPath(), "trigger"), "none [transient]");
  EXPECT_EQ(Attribute(vibrator.LedPath(), "activate"), "1");
}

TEST(LedVibrator, ZeroLengthDoesNothing) {
  QTemporaryDir dir;
  Lay(dir, {{"vibrator", "[none] transient"}});
  LedVibrator vibrator(dir.path());
  vibrator.Vibrate(0);
  // The folder starts without this file, so its absence shows that nothing was armed.
  EXPECT_EQ(Attribute(vibrator.LedPath(), "activate"), "<absent>");
}

// Files that are not event devices (a plain file, a folder, another node
// name) can never rumble.
TEST(ForceFeedbackVibrator, FolderWithoutRumbleDeviceMeansNoVibrator) {
  QTemporaryDir dir;
  // The name fits an event device, but a plain file does not answer as one, so a matching name is
  // not enough.
  QFile plain(dir.filePath(QStringLiteral("event0")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  QDir(dir.path()).mkpath(QStringLiteral("event1"));
  QFile mouse(dir.filePath(QStringLiteral("mice")));
  ASSERT_TRUE(mouse.open(QIODevice::WriteOnly));
  ForceFeedbackVibrator vibrator(dir.path());
  EXPECT_FALSE(vibrator.Available());
  // Asks about the file directly, so the refusal does not rest on how the folder is searched.
  EXPECT_FALSE(ForceFeedbackVibrator::CanRumble(plain.fileName()));
  // There is nothing to check afterwards: a call without a device has to return without harm.
  vibrator.Vibrate(300);
}

TEST(ForceFeedbackVibrator, MissingFolderMeansNoVibrator) {
  EXPECT_FALSE(ForceFeedbackVibrator(QStringLiteral("/nonexistent/input")).Available());
}

}  // namespace
}  // namespace zelkova::platform
