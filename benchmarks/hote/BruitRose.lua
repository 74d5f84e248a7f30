ardour {
	["type"]    = "dsp",
	name        = "Banc Bruit Rose",
	category    = "Utility",
	license     = "MIT",
	author      = "Morvell",
	description = [[Stereo pink noise for banc.lua: the same samples on every run, the two channels independent.]]
}

-- Replaces its input. Paul Kellet's refined filter (within 0.05 dB of -3 dB/octave above 10 Hz) over a
-- 31-bit linear congruential generator, one seed per channel; about -21 dBFS RMS.

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local etats = {}
local echelle = 0.05

function dsp_init (rate)
	for c = 1, 2 do
		etats[c] = { graine = 20240 + 7919 * c, b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0 }
	end
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		local e = etats[c]
		local x = e.graine
		local b0, b1, b2, b3, b4, b5, b6 = e.b0, e.b1, e.b2, e.b3, e.b4, e.b5, e.b6
		local a = outs[c]:array ()
		for i = 1, n_samples do
			x = (x * 1103515245 + 12345) % 2147483648
			local w = x / 1073741824.0 - 1.0
			b0 = 0.99886 * b0 + w * 0.0555179
			b1 = 0.99332 * b1 + w * 0.0750759
			b2 = 0.96900 * b2 + w * 0.1538520
			b3 = 0.86650 * b3 + w * 0.3104856
			b4 = 0.55000 * b4 + w * 0.5329522
			b5 = -0.7616 * b5 - w * 0.0168980
			a[i] = echelle * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362)
			b6 = w * 0.115926
		end
		e.graine = x
		e.b0, e.b1, e.b2, e.b3, e.b4, e.b5, e.b6 = b0, b1, b2, b3, b4, b5, b6
	end
end
