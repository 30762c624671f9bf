// The rates relay's test port (47444) is fixed in the update test build, and the end-to-end files
// run two at a time: each file that serves on it holds this lock while it does.
//   const lock = await holdRelayPort();  ...  lock.release();
import { spawn } from "node:child_process";
import { once } from "node:events";

export async function holdRelayPort() {
  const child = spawn("flock", ["/tmp/cambrel-relay-port.lock", "sh", "-c", "echo held; exec cat >/dev/null"], { stdio: ["pipe", "pipe", "inherit"] });
  await once(child.stdout, "data");
  return {
    release() {
      child.stdin.end();
    },
  };
}
