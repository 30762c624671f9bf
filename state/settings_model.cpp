/*
 * Builds the settings sheet's texts afresh from one state record on each call. settingsModel fills
 * in the fixed labels and the few texts that depend on the state, takes the version from
 * programVersion and the links from builtInMakerSite, which works out the compiled-in address once
 * through makerSite. It reads state.rates without a check, so the record must hold a table.
 */
#include "state/settings_model.h"

#include "base/version.h"
#include "rates/formatting.h"

namespace cambrel {

MakerSite makerSite(std::string_view address) {
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  const std::string base(address);
  std::string_view host = address;
  if (const auto scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  // Without a path, query or fragment find_first_of gives npos, and substr then keeps the whole
  // host.
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.starts_with("www.")) host.remove_prefix(4);
  return MakerSite{std::string(host), base + "/projects/cambrel", base + "/projects/cambrel/privacy", base + "/contact"};
}

std::string_view programVersion() { return kProgramVersion; }

const MakerSite& builtInMakerSite() {
  static const MakerSite site = makerSite(CAMBREL_MAKER_SITE);
  return site;
}

SettingsModel settingsModel(const AppState& state, std::int64_t nowMs, LocaleService& locale) {
  SettingsModel model;
  model.haptics = state.haptics;
  model.keepHistory = state.keepHistory;
  model.hapticsHint = "A light tap on each key press";
  model.keepHistoryHint = state.keepHistory ? "Saved only on this device" : "Turning it on starts a new history";

  // When relativeAge gives no value, a dash stands in for the age and the sentence keeps its form.
  const std::string age = relativeAge(state.rates->updatedAt, nowMs, locale).value_or("\u2014");
  // A table without a source name still says how old it is.
  model.ratesText = state.rates->source ? "From " + *state.rates->source + ", updated " + age : "Updated " + age;
  model.ratesText +=
      ". Rates are for information only and can differ from what your bank or money changer charges. To use "
      "their rate or add a card fee, tap the pencil and then a currency.";

  model.version = std::string(programVersion());
  model.footerText = "Cambrel " + model.version + " \u00B7 Made by Orlen \u00B7 ";
  model.site = builtInMakerSite();
  model.title = "Settings";
  model.preferences = "Preferences";
  model.ratesHeading = "Exchange rates";
  model.aboutHeading = "About";
  model.hapticsLabel = "Haptic feedback";
  model.keepHistoryLabel = "Keep calculation history";
  model.privacyLink = "Privacy policy";
  model.contactLink = "Contact and support";
  model.licences = "Open-source licences";
  model.licencesLoading = "Loading\u2026";
  model.licencesFailed = "The licence list could not be loaded.";
  return model;
}

}  // namespace cambrel
