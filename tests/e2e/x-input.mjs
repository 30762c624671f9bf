// Real input through the X server for tests of the window: clicks at an element's middle (or at a
// point of its own), key presses, and the window these go to.
export async function xInput(env, driver) {
  const win = (await env.xdotool("search", "--onlyvisible", "--name", "^Cambrel$")).trim().split("\n")[0];
  await env.xdotool("windowactivate", "--sync", win);
  // Where an element's point (fractions of its box, the middle by default) is on the screen.
  const at = async (selector, fx = 0.5, fy = 0.5) => {
    const r = await driver.executeScript(
      `const e = document.querySelector(arguments[0]); if (!e) return null; const r = e.getBoundingClientRect(); return { x: r.left + r.width * arguments[1], y: r.top + r.height * arguments[2] };`,
      selector, fx, fy,
    );
    if (!r) throw new Error(`nothing matches ${selector}`);
    const origin = await env.geometry(win);
    return { x: Math.round(origin.x + r.x), y: Math.round(origin.y + r.y) };
  };
  return {
    win,
    at,
    async moveTo(selector, fx, fy) {
      const { x, y } = await at(selector, fx, fy);
      await env.xdotool("mousemove", "--sync", String(x), String(y));
    },
    async click(selector, { button = 1, repeat = 1, fx, fy } = {}) {
      const { x, y } = await at(selector, fx, fy);
      await env.xdotool("mousemove", "--sync", String(x), String(y));
      await env.xdotool("click", "--repeat", String(repeat), "--delay", "120", String(button));
    },
    keys: (...names) => env.xdotool("key", "--clearmodifiers", "--delay", "40", ...names),
    type: (text) => env.xdotool("type", "--delay", "40", text),
  };
}
