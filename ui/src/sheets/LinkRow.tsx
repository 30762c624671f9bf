// A settings row that leads somewhere: outside the program (the browser) or to another page of the
// sheet.
import { ChevronRight, ExternalLink } from "lucide-preact";
import { settingsRowClass } from "./rowLook";

interface Props {
  text: string;
  external?: boolean;
  onClick: () => void;
}

export function LinkRow({ text, external = false, onClick }: Props) {
  const Icon = external ? ExternalLink : ChevronRight;
  return (
    <button type="button" onClick={onClick} class={settingsRowClass}>
      <span class="min-w-0 flex-1">{text}</span>
      <Icon size={16} class="shrink-0 text-zinc-400" />
    </button>
  );
}
