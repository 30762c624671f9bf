// The dashed button under the rows that opens the currency picker.
import { Plus } from "lucide-preact";
import { memo } from "preact/compat";
import { useScreenTexts } from "../texts";

export const AddCurrencyButton = memo(function AddCurrencyButton({ onClick }: { onClick: () => void }) {
  const texts = useScreenTexts();
  return (
    <button
      type="button"
      onClick={onClick}
      class="mt-2 flex w-full items-center justify-center gap-2 rounded-2xl border-2 border-dashed border-zinc-300 py-3 text-sm font-medium text-zinc-500 transition-colors hover:border-emerald-500 hover:text-emerald-600 dark:border-zinc-800"
    >
      <Plus size={16} />
      {texts.addCurrency}
    </button>
  );
});
