/*
 * Drives the serial port settings window as a user would, through clicks, keys and the pointer,
 * and checks the application's radio settings and the widgets shown. The fixture opens the window
 * over an application whose port list comes from a vector the tests can change. Such a change is
 * seen only when the application asks for the list again, on opening the window or on a refresh.
 * Input needs frames to take effect, so the helpers run some before the result is read.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <memory>

#include "app/app_fixture.hpp"
#include "gui/view/panels.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using Ports = std::vector<SerialPortInfo>;

// The window open over the main window, with a list of ports the test can change
// between two looks of the system.
class ComWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app.show_window(ToolWindow::Com);
    ui.frames(2);
  }

  AppServices services_with_ports() {
    AppServices services = environment.services();
    // The lambda holds its own share of the vector, so assigning to *ports later changes what the
    // next call returns. Each call hands out a copy.
    services.list_ports = [ports = ports] { return std::optional<Ports>(*ports); };
    return services;
  }

  void open_combo(const char* id) {
    ui.click(id);
    ui.frames(2);
  }
  void type_into_manual_field(const char* text) {
    ui.click("port_manual");
    // Empties the field first, as typing would otherwise add to the name already there. Forty
    // presses are more than the names used here need.
    for (int i = 0; i < 40; ++i) ui.tap_key(ImGuiKey_Backspace);
    ui.type_text(text);
    ui.frames(2);
    ui.click_at(ImVec2(1000, 700));  // elsewhere: the field lets go
  }

  // The order of these members matters: services_with_ports() reads `ports` and `environment`
  // while `app` is being built, and `ui` needs the finished `app`.
  std::shared_ptr<Ports> ports = std::make_shared<Ports>();
  test_support::AppEnvironment environment;
  App app{services_with_ports()};
  test_support::UiHarness ui{app};
};

TEST_F(ComWindow, WithoutPortsTheComboSaysSoAndTheManualFieldTakesAName) {
  open_combo("port_cb");
  EXPECT_NE(ui.widgets().find("Aucun port détecté."), nullptr);
  ui.click_at(ImVec2(1000, 700));
  type_into_manual_field("COM7");
  EXPECT_EQ(app.radio().port_name, "COM7");
  EXPECT_NE(ui.widgets().find("port_cb=COM7"), nullptr) << "the closed combo shows the typed name";
}

TEST_F(ComWindow, PortsAreListedWithTheirDetailsAndRefreshedWhenTheWindowOpens) {
  *ports = {{"/dev/ttyUSB0", "CP2102 USB to UART Bridge Controller", 0x10c4, 0xea60, "IC-7300 03001234"},
            {"/dev/ttyS0", "", -1, -1, ""}};
  // SetUp has already opened the window, so it is closed for a frame first; showing it again then
  // counts as an opening and fetches the new list.
  app.show_window(ToolWindow::Com, false);
  ui.frame();
  app.show_window(ToolWindow::Com);
  ui.frames(2);
  ASSERT_EQ(app.available_ports().size(), 2u) << "opening the window asks the system again";

  open_combo("port_cb");
  // The details appear while the pointer rests on the entry, so it is moved there without a click.
  ui.move_mouse(ui.find("/dev/ttyUSB0").rect.GetCenter());
  ui.frames(2);
  EXPECT_NE(ui.widgets().find("CP2102 USB to UART Bridge Controller [USB 10c4:ea60] n° IC-7300 03001234"), nullptr);
  ui.click("/dev/ttyS0");
  EXPECT_EQ(app.radio().port_name, "/dev/ttyS0");
}

TEST_F(ComWindow, ATypedPortOutlivesARefresh) {
  type_into_manual_field("/dev/ttyACM3");
  *ports = {{"/dev/ttyUSB0", "CP2102", 0x10c4, 0xea60, "IC-7300 03001234"}};
  ui.click("Rafraîchir");
  EXPECT_EQ(app.available_ports().size(), 1u);
  // The typed name is kept although the refreshed list does not contain it.
  EXPECT_EQ(app.radio().port_name, "/dev/ttyACM3");
}

TEST_F(ComWindow, SpeedsAreOfferedAndAStoredOddSpeedShows) {
  // 1200 is not among the speeds offered below, yet the closed combo must show the stored value.
  test_support::radio_of(app).baud_rate = 1200;
  ui.frame();
  EXPECT_NE(ui.widgets().find("baud_cb=1200"), nullptr);
  open_combo("baud_cb");
  for (const char* speed : {"4800", "9600", "19200", "38400", "57600", "115200"}) {
    EXPECT_NE(ui.widgets().find(speed), nullptr) << speed;
  }
  ui.click("19200");
  EXPECT_EQ(app.radio().baud_rate, 19200u);
}

TEST_F(ComWindow, WhileConnectedNothingChangesAndTheWarningShows) {
  // The state is set directly, so no link has to be opened for the window to see a connected
  // radio.
  test_support::radio_of(app).connected = true;
  ui.frame();
  EXPECT_NE(ui.widgets().find("Veuillez vous déconnecter pour modifier ces paramètres."), nullptr);
  open_combo("port_cb");
  // The list of ports is empty in this test, so an open combo would show this message; its absence
  // proves that the click was ignored.
  EXPECT_EQ(ui.widgets().find("Aucun port détecté."), nullptr) << "the combo does not open";
  open_combo("baud_cb");
  EXPECT_EQ(ui.widgets().find("9600"), nullptr);
  type_into_manual_field("COM9");
  // The name is still the one from before the typing.
  EXPECT_EQ(app.radio().port_name, "COM3");

  test_support::radio_of(app).connected = false;
  ui.frame();
  EXPECT_EQ(ui.widgets().find("Veuillez vous déconnecter pour modifier ces paramètres."), nullptr);
  // The same typing works once disconnected, which shows that the connection, not the helper, held
  // back the change above.
  type_into_manual_field("COM9");
  EXPECT_EQ(app.radio().port_name, "COM9");
}

}  // namespace
}  // namespace ondalink
