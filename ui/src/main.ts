// Stand-in for the interface: shows the name and whether the host bridge is there.
import "./placeholder.css";

declare global {
  interface Window {
    hostBridge?: unknown;
  }
}

const app = document.getElementById("app");
if (app) {
  const title = document.createElement("h1");
  title.textContent = "Cambrel";
  const note = document.createElement("p");
  note.textContent = window.hostBridge ? "Desktop host" : "Browser";
  app.replaceChildren(title, note);
  app.dataset.ready = "true";
}
