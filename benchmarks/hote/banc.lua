-- Builds and exports the sessions that comparer.sh times; run by ardour7-lua (headless, Dummy backend).
--
--   ardour7-lua banc.lua preparer <dossier> <nom> <secondes> <instances>
--       a 48 kHz session: one stereo track holding <secondes> of pink noise (BruitRose.lua, bounced),
--       then <instances> copies in series of the one VST3 plug-in Ardour sees (0: none), set as in
--       `reglages` below.
--   ardour7-lua banc.lua exporter <dossier> <nom> <fichier.wav> <preset>
--       loads the session, prints the settings read back from every plug-in, renders the track's region
--       with the export preset <preset> (an id) and prints "EXPORT <seconds>": the export alone, without
--       the loading, in wall time; "PROCESSEUR <seconds>": the CPU time of every thread meanwhile, and
--       "FIL <thread name> <seconds>": the same by thread name.

local frequence = 48000

-- Settings by plug-in name: parameter label, value in the parameter's own unit, its linear range.
-- Ardour hands VST3 parameters over normalised to 0..1.
local reglages = {
	Vexalune = {
		{ "Bell 1 Gain", -4, -15, 15 },
		{ "Bell 2 Gain", 5, -15, 15 },
		{ "Bell 3 Gain", -2, -15, 15 },
		{ "High Shelf Gain", 2, -15, 15 },
	},
	EtalonGain = {
		{ "Gain", -0.1, -24, 24 },
	},
}

-- CPU time of this process so far, every thread, in seconds (Linux; clock ticks of 1/CLK_TCK s).
local function tempsProcesseur ()
	local f = io.open ("/proc/self/stat")
	if not f then
		return 0
	end
	local ligne = f:read ("l")
	f:close ()
	local champs = {}
	for c in ligne:gsub ("^.*%) ", ""):gmatch ("%S+") do
		champs[#champs + 1] = c
	end
	-- utime and stime are fields 14 and 15, the 12th and 13th after the command name.
	return (tonumber (champs[12]) + tonumber (champs[13])) / (tonumber (os.getenv ("CLK_TCK") or "") or 100)
end

-- CPU ticks of every thread of this process, by thread id: { nom, ticks }.
local function processeurParFil ()
	local f = io.open ("/proc/self/stat")
	local pid = f:read ("n")
	f:close ()
	local fils = {}
	local liste = io.popen ("ls /proc/" .. pid .. "/task")
	for tid in liste:lines () do
		local g = io.open ("/proc/" .. pid .. "/task/" .. tid .. "/stat")
		if g then
			local ligne = g:read ("l")
			g:close ()
			local nom, reste = ligne:match ("%((.*)%) (.*)$")
			local champs = {}
			for c in reste:gmatch ("%S+") do
				champs[#champs + 1] = c
			end
			fils[tid] = { nom = nom, ticks = tonumber (champs[12]) + tonumber (champs[13]) }
		end
	end
	liste:close ()
	return fils
end

-- "FIL <name> <seconds>": the CPU time each kind of thread took between two snapshots, by thread name.
local function imprimerFils (avant, apres)
	local parNom = {}
	for tid, f in pairs (apres) do
		local d = f.ticks - (avant[tid] and avant[tid].ticks or 0)
		parNom[f.nom] = (parNom[f.nom] or 0) + d
	end
	local noms = {}
	for nom, d in pairs (parNom) do
		if d > 0 then
			noms[#noms + 1] = nom
		end
	end
	table.sort (noms, function (a, b) return parNom[a] > parNom[b] end)
	local tick = tonumber (os.getenv ("CLK_TCK") or "") or 100
	for _, nom in ipairs (noms) do
		print (string.format ("FIL %s %.2f", nom, parNom[nom] / tick))
	end
end

local function echouer (message)
	print ("ERREUR " .. message)
	os.exit (1)
end

local function demarrerMoteur ()
	AudioEngine:set_backend ("None (Dummy)", "", "")
	if AudioEngine:start (false) ~= 0 then
		echouer ("Dummy backend did not start")
	end
end

-- Input control index of every parameter label (the index set_processor_param takes).
local function indexParLibelle (plugin)
	local index, n = {}, 0
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_input (i) and plugin:parameter_is_control (i) then
			index[plugin:parameter_label (i)] = n
			n = n + 1
		end
	end
	return index
end

local function seulVst3 ()
	local trouves = {}
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.VST3 then
			trouves[#trouves + 1] = p
		end
	end
	if #trouves ~= 1 then
		echouer (string.format ("%d VST3 plug-ins in the search path, 1 expected", #trouves))
	end
	return trouves[1]
end

local function regler (proc, nom)
	local liste = reglages[nom]
	if not liste then
		echouer ("no settings for plug-in " .. nom)
	end
	local index = indexParLibelle (proc:to_insert ():plugin (0))
	for _, r in ipairs (liste) do
		local i = index[r[1]]
		if not i then
			echouer (nom .. " has no parameter " .. r[1])
		end
		ARDOUR.LuaAPI.set_processor_param (proc, i, (r[2] - r[3]) / (r[4] - r[3]))
	end
end

-- One line per plug-in: every set parameter as read back, in its own unit.
local function relireReglages (piste)
	local k = 0
	while true do
		local proc = piste:nth_plugin (k)
		if proc:isnil () then
			break
		end
		local plugin = proc:to_insert ():plugin (0)
		local nom = plugin:name ()
		local index = indexParLibelle (plugin)
		local ligne = string.format ("REGLAGES %d %s", k + 1, nom)
		for _, r in ipairs (reglages[nom] or {}) do
			local v = ARDOUR.LuaAPI.get_processor_param (proc, index[r[1]])
			ligne = ligne .. string.format (" | %s %.2f", r[1], r[3] + v * (r[4] - r[3]))
		end
		print (ligne)
		k = k + 1
	end
	return k
end

-- The samples the track's region covers: what gets rendered (the session has no range of its own, since
-- nothing was recorded).
local function etendue (piste)
	local trouvees = {}
	for r in piste:playlist ():region_list ():iter () do
		trouvees[#trouvees + 1] = r
	end
	if #trouvees ~= 1 then
		echouer (string.format ("%d regions on the track, 1 expected", #trouvees))
	end
	local r = trouvees[1]
	return r:position ():samples (), (r:position () + r:length ()):samples ()
end

local function preparer (dossier, nom, secondes, instances)
	demarrerMoteur ()
	if not create_session (dossier, nom, frequence) then
		echouer ("cannot create " .. dossier)
	end
	local piste = Session:new_audio_track (2, 2, nil, 1, "Bruit", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true):front ()

	-- The noise: the generator alone on the track, bounced before the panner, then taken out.
	local generateur = ARDOUR.LuaAPI.new_luaproc (Session, "Banc Bruit Rose")
	if generateur:isnil () then
		echouer ("Lua generator 'Banc Bruit Rose' not found (BruitRose.lua in the user scripts folder?)")
	end
	piste:add_processor_by_index (generateur, 0, nil, true)
	local longueur = secondes * frequence
	local region = piste:bounce_range (0, longueur, ARDOUR.InterThreadInfo (), piste:main_outs (), false, "bruit-rose")
	if region:isnil () then
		echouer ("bounce failed")
	end
	piste:remove_processor (generateur, nil, true)
	piste:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)

	if instances > 0 then
		local info = seulVst3 ()
		for k = 1, instances do
			local proc = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, ARDOUR.PluginType.VST3, "")
			if proc:isnil () then
				echouer ("cannot instantiate " .. info.name)
			end
			piste:add_processor_by_index (proc, k - 1, nil, true)
			regler (proc, info.name)
		end
	end
	if relireReglages (piste) ~= instances then
		echouer ("wrong number of plug-ins on the track")
	end

	local debut, fin = etendue (piste)
	print (string.format ("ETENDUE %d %d", debut, fin))
	Session:save_state ("", false, false, false, false, false)
	close_session ()
end

local function exporter (dossier, nom, fichier, preset)
	demarrerMoteur ()
	local t0 = ARDOUR.LuaAPI.monotonic_time ()
	if not load_session (dossier, nom) then
		echouer ("cannot load " .. dossier)
	end
	local t1 = ARDOUR.LuaAPI.monotonic_time ()
	print (string.format ("CHARGEMENT %.3f", (t1 - t0) * 1e-6))
	local piste = Session:route_by_name ("Bruit")
	relireReglages (piste)
	-- Ardour's start-up work on other threads (the MIDNAM loader: about a second of CPU) would otherwise
	-- overlap the export on a busy machine.
	ARDOUR.LuaAPI.usleep (2000000)

	local debut, fin = etendue (piste:to_track ())
	local dossierSortie, nomSortie = fichier:match ("^(.*)/([^/]+)%.wav$")
	local export = Session:simple_export ()
	export:set_folder (dossierSortie)
	export:set_name (nomSortie)
	export:set_range (debut, fin)
	if not export:set_preset (preset) then
		echouer ("export preset " .. preset .. " not found")
	end
	local fils = processeurParFil ()
	local c2, t2 = tempsProcesseur (), ARDOUR.LuaAPI.monotonic_time ()
	local reussi = export:run_export ()
	local t3, c3 = ARDOUR.LuaAPI.monotonic_time (), tempsProcesseur ()
	if not reussi then
		echouer ("export failed")
	end
	print (string.format ("EXPORT %.4f", (t3 - t2) * 1e-6))
	print (string.format ("PROCESSEUR %.2f", c3 - c2))
	print (string.format ("BLOC %d", Session:get_block_size ()))
	imprimerFils (fils, processeurParFil ())
	close_session ()
end

local mode = arg[1]
if mode == "preparer" then
	preparer (arg[2], arg[3], tonumber (arg[4]), tonumber (arg[5]))
elseif mode == "exporter" then
	exporter (arg[2], arg[3], arg[4], arg[5])
else
	echouer ("usage: banc.lua preparer <dossier> <nom> <secondes> <instances> | exporter <dossier> <nom> <fichier.wav> <preset>")
end
