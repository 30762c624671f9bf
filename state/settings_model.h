// The settings sheet's switch states and texts from one state record and the current time: the
// history hint, the paragraph on the rates with their age, and the footer with the program's
// version and the maker's site (both compiled in). It changes nothing; the switches call setHaptics
// and setKeepHistory, and the links go through the page's openLink.
#pragma once

#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cambrel {

// The maker's site as the footer names it and the three pages the sheet opens there.
struct MakerSite {
  std::string name;  // "cambrel.app" for "https://www.cambrel.app/"
  std::string productUrl;
  std::string privacyUrl;
  std::string contactUrl;
  bool operator==(const MakerSite&) const = default;
};

// From a site address such as "https://cambrel.app": the name is its host without "www.", the pages
// are the paths "/projects/cambrel", "/projects/cambrel/privacy" and "/contact" under it.
MakerSite makerSite(std::string_view address);

// The build's settings.
std::string_view programVersion();
const MakerSite& builtInMakerSite();

struct SettingsModel {
  bool haptics = true;
  bool keepHistory = true;
  std::string hapticsHint;      // "A light tap on each key press"
  std::string keepHistoryHint;  // "Saved only on this device", or while off "Turning it on starts a new history"
  // "From Exchange Rate API, updated 5 minutes ago. Rates are for information only …"
  std::string ratesText;
  std::string version;
  // Everything before the site link: "Cambrel 0.2.0 · Made by Orlen · ".
  std::string footerText;
  MakerSite site;
  std::string title;
  std::string preferences;  // the section headings
  std::string ratesHeading;
  std::string aboutHeading;
  std::string hapticsLabel;  // the switches
  std::string keepHistoryLabel;
  std::string privacyLink;  // the links
  std::string contactLink;
  std::string licences;  // the licences' link and the title of their page
  std::string licencesLoading;
  std::string licencesFailed;  // in place of the list when it cannot be read
};

SettingsModel settingsModel(const AppState& state, std::int64_t nowMs, LocaleService& locale);

// The members the page sees, in its order: web/js_values.h and the case tables read them from here.
template <class F>
void fields(const MakerSite& s, F&& f) {
  f("name", s.name), f("productUrl", s.productUrl), f("privacyUrl", s.privacyUrl), f("contactUrl", s.contactUrl);
}
template <class F>
void fields(const SettingsModel& m, F&& f) {
  f("haptics", m.haptics), f("keepHistory", m.keepHistory), f("hapticsHint", m.hapticsHint),
      f("keepHistoryHint", m.keepHistoryHint), f("ratesText", m.ratesText), f("version", m.version),
      f("footerText", m.footerText), f("site", m.site), f("title", m.title), f("preferences", m.preferences),
      f("ratesHeading", m.ratesHeading), f("aboutHeading", m.aboutHeading), f("hapticsLabel", m.hapticsLabel),
      f("keepHistoryLabel", m.keepHistoryLabel), f("privacyLink", m.privacyLink), f("contactLink", m.contactLink),
      f("licences", m.licences), f("licencesLoading", m.licencesLoading), f("licencesFailed", m.licencesFailed);
}

}  // namespace cambrel
