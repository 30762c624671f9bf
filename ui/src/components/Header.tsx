// The header: the logo group and the five round buttons (four in the desktop host, which has no
// share facility). The header and the logo group are window drag regions for their own surface.
import { Check, History, Pencil, Plus, Settings } from "lucide-preact";
import { memo } from "preact/compat";
import { dragRegionPress, isDesktopHost } from "../bridge";
import { HeaderButton } from "./HeaderButton";
import { useScreenTexts } from "../texts";

interface Props {
  editMode: boolean;
  onHistory: () => void;
  onToggleEdit: () => void;
  onAdd: () => void;
  onSettings: () => void;
}

// The macOS window buttons sit over the header's left end.
const onMac = isDesktopHost() && navigator.userAgent.includes("Mac");

export const Header = memo(function Header({ editMode, onHistory, onToggleEdit, onAdd, onSettings }: Props) {
  const texts = useScreenTexts();
  return (
    <header
      data-drag-region
      onMouseDown={dragRegionPress}
      class={`flex shrink-0 items-center justify-between pt-[calc(0.75rem+env(safe-area-inset-top))] pr-5 pb-2 ${onMac ? "pl-22" : "pl-5"}`}
    >
      <div data-drag-region onMouseDown={dragRegionPress} class="flex items-center gap-2">
        <img src="./favicon.svg" alt="" draggable={false} class="size-7" />
        <span class="text-lg font-semibold tracking-tight">{texts.appName}</span>
      </div>
      <div class="flex items-center gap-1">
        <HeaderButton label={texts.history} onClick={onHistory}>
          <History size={18} />
        </HeaderButton>
        <HeaderButton label={editMode ? texts.doneEditing : texts.editList} onClick={onToggleEdit} active={editMode}>
          {editMode ? <Check size={20} /> : <Pencil size={18} />}
        </HeaderButton>
        <HeaderButton label={texts.addCurrency} onClick={onAdd}>
          <Plus size={20} />
        </HeaderButton>
        <HeaderButton label={texts.settings} onClick={onSettings}>
          <Settings size={18} />
        </HeaderButton>
      </div>
    </header>
  );
});
