/*
 * Asks libserialport for the system's ports, copies what it says of each into plain SerialPortInfo
 * values, and picks the one to offer. The USB ids and serial number gathered during the listing
 * are what the radio is later recognised by. The library's own list is freed before the listing
 * returns.
 */
#include "comm/port_list.hpp"

#include <libserialport.h>

#include <cstdio>
#include <memory>

namespace ondalink {

namespace {

constexpr int kSiliconLabsVendor = 0x10C4;
constexpr int kCp210xProduct = 0xEA60;

struct PortListDeleter {
  void operator()(sp_port** list) const { sp_free_port_list(list); }
};

// A port may lack any of these texts and libserialport then gives null, from which a std::string
// must not be built.
std::string text_or_empty(const char* text) { return text ? text : ""; }

}  // namespace

bool SerialPortInfo::looks_like_ic7300() const {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  return usb_vendor == kSiliconLabsVendor && usb_product == kCp210xProduct &&
         usb_serial.rfind("IC-7300", 0) == 0;
}

std::string SerialPortInfo::details() const {
  std::string text = description.empty() ? name : description;
  if (usb_vendor >= 0) {
    // Even two ids of eight hex digits fit: 24 characters with the fixed text, plus the final
    // null.
    char ids[32];
    std::snprintf(ids, sizeof ids, " [USB %04x:%04x]", usb_vendor, usb_product);
    text += ids;
  }
  if (!usb_serial.empty()) text += " n° " + usb_serial;
  return text;
}

std::optional<std::vector<SerialPortInfo>> list_serial_ports() {
  sp_port** raw = nullptr;
  if (sp_list_ports(&raw) != SP_OK) return std::nullopt;
  // The port pointers below belong to this list, so their texts are copied into strings before it
  // is freed.
  const std::unique_ptr<sp_port*, PortListDeleter> list(raw);

  std::vector<SerialPortInfo> ports;
  for (sp_port** it = list.get(); *it; ++it) {
    SerialPortInfo info;
    info.name = text_or_empty(sp_get_port_name(*it));
    info.description = text_or_empty(sp_get_port_description(*it));
    if (sp_get_port_transport(*it) == SP_TRANSPORT_USB) {
      int vendor = -1, product = -1;
      if (sp_get_port_usb_vid_pid(*it, &vendor, &product) == SP_OK) {
        info.usb_vendor = vendor;
        info.usb_product = product;
      }
      info.usb_serial = text_or_empty(sp_get_port_usb_serial(*it));
      const std::string product_name = text_or_empty(sp_get_port_usb_product(*it));
      // The USB product's name wins over the system's description when the device gives one.
      if (!product_name.empty()) info.description = product_name;
    }
    if (!info.name.empty()) ports.push_back(std::move(info));
  }
  return ports;
}

std::string default_port_name(const std::vector<SerialPortInfo>& ports) {
  for (const SerialPortInfo& port : ports) {
    if (port.looks_like_ic7300()) return port.name;
  }
  return ports.empty() ? std::string("COM3") : ports.front().name;
}

}  // namespace ondalink
