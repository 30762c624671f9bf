// node start_unpacked.mjs <executable>: starts the unpacked package's program on a private display and
// waits for its window "Cambrel", then closes it gracefully and expects exit status 0.
import { startEnvironment, waitFor } from "../e2e/harness.mjs";

const env = await startEnvironment();
try {
  const app = env.launch(process.argv[2]);
  const id = await env.waitForWindow(app.pid);
  const title = await waitFor(async () => ((await env.title(id)) === "Cambrel" ? "Cambrel" : undefined), { what: "the title" });
  await env.close(id);
  const { code, signal } = await app.exited;
  if (code !== 0) throw new Error(`exit status ${code} (${signal ?? "no signal"}): ${app.output.text}`);
  console.log(`window "${title}" opened and closed with status 0`);
} finally {
  await env.stop();
}
