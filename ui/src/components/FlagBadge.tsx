// The round badge beside a code: the flag image of the code's key, or the code itself when there is
// no key or once the image has failed to load (for as long as this badge exists).
import { useState } from "preact/hooks";

interface Props {
  code: string;
  /** Flag key from the core (`flagFor`); null shows the code. */
  flag: string | null;
  size?: string;
}

export function FlagBadge({ code, flag, size = "2.25rem" }: Props) {
  const [failed, setFailed] = useState(false);
  const box = { width: size, height: size };
  if (!flag || failed) {
    return (
      <span
        class="grid shrink-0 place-items-center rounded-full bg-zinc-200 text-[10px] font-bold text-zinc-600 dark:bg-zinc-700 dark:text-zinc-300"
        style={box}
      >
        {code}
      </span>
    );
  }
  return (
    <img
      src={`./flags/${flag}.svg`}
      alt=""
      loading="lazy"
      draggable={false}
      onError={() => setFailed(true)}
      class="shrink-0 rounded-full border border-black/10 object-cover dark:border-white/10"
      style={box}
    />
  );
}
