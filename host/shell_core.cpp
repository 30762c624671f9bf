#include "host/shell_core.h"

#include "base/bounded_json.h"
#include "host/bridge_script.h"
#include "host/desktop_manners.h"
#include "host/page_storage.h"
#include "host/record_copy.h"
#include "host/screen_snapshot.h"
#include "host/url_to_open.h"
#include "services/icu_locale.h"

#include <memory>
#include <optional>
#include <utility>

namespace cambrel::host {

namespace {

using nlohmann::json;

// The name as the bridge writes it, a JSON string: printable ASCII without spaces, quotes or
// backslashes inside the quotes, so it needs no unescaping. Every command name the page may call is of
// this form, and nothing else can reach an error text, a log or a map lookup.
std::optional<std::string_view> commandName(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  const std::string_view name = quoted.substr(1, quoted.size() - 2);
  if (name.empty() || name.size() > kMaxCommandName) return std::nullopt;
  for (const char c : name) {
    if (c <= ' ' || c > '~' || c == '"' || c == '\\') return std::nullopt;
  }
  return name;
}

// What the page's main screen is drawn from besides the record: this build's scripts and the
// languages the web view tells the page.
std::string screenDrawnBy(const AssetTable* assets, const std::vector<std::string>& languages) {
  std::string by;
  if (assets) {
    for (std::string_view hash : assets->scriptHashes) (by += hash) += ' ';
  }
  for (const std::string& language : languages) (by += language) += ' ';
  return by;
}

struct UnsentRecord {
  std::optional<std::string> text, screen;
};

// The page answers the close with a text, or { text, screen }, or null (kUnsentRecordScript).
UnsentRecord unsentRecordOf(const std::optional<std::string>& answer) {
  if (!answer) return {};
  const auto value = parseBoundedJson<json>(*answer);
  if (!value) return {};
  const auto text = [](const json& v) { return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt; };
  if (value->is_string()) return {text(*value), std::nullopt};
  if (!value->is_object()) return {};
  const auto member = [&](const char* name) {
    const auto it = value->find(name);
    return it == value->end() ? std::nullopt : text(*it);
  };
  return {member("text"), member("screen")};
}

}  // namespace

std::string entryUri(const WindowDefinition& window) {
  return std::string(kAppOrigin) + "/" + (window.entry == "index.html" ? "" : window.entry);
}

std::optional<std::vector<std::string>> pageLanguages(const std::vector<std::string>& desktopLanguages) {
  if (!desktopLanguages.empty() && !languageTagOfLocaleName(desktopLanguages.front())) {
    return std::vector<std::string>{"en-US"};
  }
  return std::nullopt;
}

std::string replyText(const CommandReply& reply) {
  try {
    // Replacement rather than an exception for text that is not UTF-8 (a handler's error could quote one).
    return json{{"ok", reply.ok}, {"value", reply.value}}.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (...) {
    return R"({"ok":false,"value":"the command's answer could not be written"})";
  }
}

bool isAppUri(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/';
}

NavigationVerdict decideNavigation(const NavigationRequest& request) {
  if (request.kind == NavigationRequest::Kind::Navigation && isAppUri(request.uri)) return NavigationVerdict::Allow;
  // A link the user followed to an address the opener may open goes to the desktop's browser instead,
  // as a click on a "_blank" link does.
  if (request.userGesture && request.linkClicked && urlToOpen(request.uri)) return NavigationVerdict::OpenInBrowser;
  return NavigationVerdict::Ignore;
}

ShellCore::ShellCore(AppBuilder builder, HostContext context, Platform& platform)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      platform_(platform),
      router_(builder_.key, context_.permissions),
      workers_(platform),
      record_(recordCopyPath(builder_.dataFolder), checkPageStorage(builder_.dataFolder)),
      services_{platform, resources_, context_.updater, workers_, record_},
      languages_(platform.languageNames()),
      pageLanguages_(host::pageLanguages(languages_)) {
  record_.keepScreen(screenSnapshotPath(builder_.dataFolder), screenDrawnBy(context_.assets, languages_));
  for (Plugin& plugin : builder_.plugins) plugin.install(router_, services_);
  installShellCommands(router_, services_);
}

ShellCore::~ShellCore() { close(); }

void ShellCore::close() { workers_.close(); }

Result<AssetResponse> ShellCore::serveAsset(std::string_view path) const {
  Result<AssetResponse> asset = resolveAsset(*context_.assets, context_.policy, path);
  if (asset && asset->key == "/index.html") {
    if (std::optional<std::string> screen = record_.screenOfCopy()) {
      asset.value().body = withScreenSnapshot(std::move(asset.value().body), *screen);
    }
  }
  return asset;
}

bool ShellCore::allowNavigation(const NavigationRequest& request) {
  switch (decideNavigation(request)) {
    case NavigationVerdict::Allow:
      return true;
    case NavigationVerdict::OpenInBrowser:
      if (Result<std::string> url = urlToOpen(request.uri)) platform_.openWithDefaultHandler(*url);
      return false;
    case NavigationVerdict::Ignore:
      return false;
  }
  return false;
}

void ShellCore::requestClose() {
  if (closing_ || closed_) return;
  closing_ = true;
  platform_.evaluateInPage(std::string(kUnsentRecordScript),
                           [this](std::optional<std::string> answer) { finishClose(std::move(answer)); });
  platform_.postToMainAfter(kCloseWait, [this] { finishClose(std::nullopt); });
}

void ShellCore::finishClose(std::optional<std::string> pageAnswer) {
  if (closed_) return;
  closed_ = true;
  const UnsentRecord unsent = unsentRecordOf(pageAnswer);
  if (unsent.text) record_.write(*unsent.text, unsent.screen ? std::optional<std::string_view>(*unsent.screen) : std::nullopt);
  platform_.destroyWindow();
}

void ShellCore::windowClosed() {
  closed_ = true;
  close();
}

void ShellCore::pageProcessEnded(bool requested) {
  if (requested || ++crashes_ > kMaxReloads) return;
  platform_.loadPage(std::string(kAppOrigin) + "/");
}

void ShellCore::paste(std::string_view clipboardText) {
  platform_.evaluateInPage(pasteScript(pastedText(clipboardText)), {});
}

std::vector<std::string> ShellCore::pageScripts(std::string_view openExpression, std::string_view openCurrency) const {
  std::vector<std::string> scripts{bridgeScript(kAppOrigin, router_.key()),
                                   pageSettingsScript(kAppOrigin, context_.ratesUrl)};
  for (const Plugin& plugin : builder_.plugins) {
    if (!plugin.initScript.empty()) scripts.push_back(plugin.initScript);
  }
  if (!openExpression.empty()) scripts.push_back(openingScript(kAppOrigin, openExpression, openCurrency));
  return scripts;
}

void ShellCore::handleCommand(std::string_view documentUri, std::string_view message, std::string_view windowLabel,
                              std::function<void(std::string)> replyOnce) {
  // Exactly once, also when a handler answers and then throws.
  auto reply = [answered = std::make_shared<bool>(false), replyOnce = std::move(replyOnce)](std::string text) {
    if (std::exchange(*answered, true)) return;
    replyOnce(std::move(text));
  };
  auto refuse = [&reply](std::string text) { reply(replyText(CommandReply::failure(std::move(text)))); };
  try {
    if (!isAppUri(documentUri)) return refuse("Refused: commands come only from the application");
    if (message.size() > kMaxCommandMessage) return refuse("Refused: the command is too large");
    // The key, compared in constant time, before any other byte of the message is looked at.
    const std::size_t keyEnd = message.find('\n');
    if (keyEnd == std::string_view::npos || !router_.key().matches(message.substr(0, keyEnd))) {
      return refuse(std::string(kInvalidKeyMessage));
    }
    const std::string_view rest = message.substr(keyEnd + 1);
    const std::size_t nameEnd = rest.find('\n');
    const auto name = commandName(rest.substr(0, nameEnd));
    if (!name) return refuse("Refused: a command name is printable ASCII text");
    const std::string_view argsText = nameEnd == std::string_view::npos ? std::string_view() : rest.substr(nameEnd + 1);

    InvokeRequest request;
    request.command = std::string(*name);
    request.key = std::string(message.substr(0, keyEnd));
    request.windowLabel = std::string(windowLabel);
    if (!argsText.empty()) {
      auto args = parseBoundedJson<json>(argsText);
      if (!args) return refuse("Refused: the command's arguments are not JSON of at most " +
                               std::to_string(kMaxJsonDepth) + " levels");
      if (!args->is_null()) request.args = std::move(*args);
    }
    router_.dispatch(request, [reply](CommandReply answer) { reply(replyText(answer)); });
  } catch (...) {
    // A handler that throws has not answered; the page's call still gets one.
    refuse("Refused: the command failed inside the host");
  }
}

}  // namespace cambrel::host
