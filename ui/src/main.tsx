// Start-up: the core with its constant tables, the store with its defaults, the saved state
// restored over them, and only then the main screen drawn into #root.
import "@fontsource-variable/inter/wght.css";
import "./styles.css";
import { render } from "preact";
import { loadCore } from "./core";
import { MainScreen } from "./components/MainScreen";
import { trackFocusOrigin } from "./focusOrigin";
import { watchUpdates } from "./updateSchedule";

const core = await loadCore();
const store = core.createStore();
store.restoreState();

trackFocusOrigin();
const root = document.getElementById("root");
if (root) render(<MainScreen store={store} watchUpdates={watchUpdates} />, root);
